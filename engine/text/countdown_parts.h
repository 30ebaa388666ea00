#pragma once
// The pieces of a countdown line before pens are chosen: texts and live digit fields, with the
// localised day words.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/content/dday_rule.h"
#include "engine/content/document.h"
#include "engine/content/strings.h"

namespace marquo::Layout {

// A text of the countdown line.
struct PartText {
  std::string text;
  std::optional<std::string> lift;  // ":", "-" or "+": the character whose raise applies
  bool word = false;                // a day word or unit affix: digits and letters may take different pens
  bool typed = false;               // the sign's own arrival text

  bool operator==(const PartText&) const = default;
};

// One live digit: position j (0 the most significant) of the k-digit value of `key` in
// `split` ("d", "h", "hh", "m" or "s").
struct PartField {
  std::string key;
  int k = 1;
  int j = 0;

  bool operator==(const PartField&) const = default;
};

using Part = std::variant<PartText, PartField>;

// The day words of a language: the text of a day count, and the (prefix, suffix) around the
// day number of the "dhms" form.
struct Words {
  std::function<std::string(std::int64_t)> day;
  std::pair<std::string, std::string> unit;
};

// The words of a language code, from a day-count template table (language code → template key →
// template): the full code, else its first two characters, else "en".
Words words(const std::string& lang, const std::map<std::string, std::map<std::string, std::string>>& tables);

// The parts of a countdown's line at the moment `at` (milliseconds since 1970), given its
// state there, the language and the day-count templates. Never empty.
std::vector<Part> parts(const Dday& dday, const DdayNow& state, double at, const std::string& lang,
                        const Strings::Table& strings);

// The number of decimal digits of a non-negative value (1 for 0).
int decimalCount(std::int64_t value);

}  // namespace marquo::Layout
