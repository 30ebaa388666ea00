#pragma once
// Which precomposed Hangul syllables (U+AC00–U+D7A3) each Hangul font really draws, so that
// syllables a decorative font lacks are drawn in a fallback font instead of as blanks.
// A set holds bit k % 8 of byte k / 8 (least significant first) for syllable k = code point
// − U+AC00; a full set is 1,397 bytes. A font key without a set draws every syllable.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/bundle.h"

namespace marquo::HangulDrawn {

using Sets = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

// The sets of the bundle's "hangulDrawn.json"; empty, with a log line, when the resource is
// missing or unreadable, and empty when it is not one object of texts. Resources keeps them.
Sets load(const Bundle& bundle);

// Reads the resource's text: one JSON object from font key to standard Base64. An entry that
// does not decode is dropped; anything else wrong gives no sets at all.
Sets parse(std::string_view json);

// Standard Base64 with its padding, nothing outside the alphabet; nothing when malformed.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

// Whether the set marks the syllable as drawn. A syllable beyond the end of a short set counts
// as drawn (nothing says the font lacks it). Not a precomposed syllable: true.
bool draws(const std::vector<std::uint8_t>& set, char32_t syllable);

}  // namespace marquo::HangulDrawn
