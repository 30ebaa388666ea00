#pragma once
// The day-count templates of the countdown, by language code: "days_one", "days_other",
// "days", "unit" and the like, with the placeholders "{{count}}" and "{{n}}".
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resources/bundle.h"

namespace marquo::Strings {

using Templates = std::map<std::string, std::string>;
using Table = std::map<std::string, Templates>;

// The resource "strings" of type "json" of a bundle: one object of languages, each an
// object of texts. A missing, unreadable or misshapen file gives the built-in English table
// instead, silently; the table always holds "en".
Table load(const Bundle& bundle);

// The table of a "strings" file's text, or nothing when it is not JSON of that shape (one
// value of another kind rejects the whole text). Without the "en" that `load` adds.
std::optional<Table> parse(std::string_view text);

}  // namespace marquo::Strings
