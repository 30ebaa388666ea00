#pragma once
// Unicode text measures on UTF-8 strings, backed by ICU: counts of Unicode scalar values,
// user-perceived characters (extended grapheme clusters) and trimming. Byte positions are
// offsets into the UTF-8 text. A malformed byte sequence counts as one scalar that is not
// white space. Any thread may call these.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marquo::unicode {

// The number of Unicode scalar values.
std::size_t scalarCount(std::string_view text);

// The byte offset at which each user-perceived character ends, in order (the last is the
// text's size; an empty text has none).
std::vector<std::size_t> graphemeEnds(std::string_view text);

// The first `count` user-perceived characters (all of them when there are fewer).
std::string_view graphemePrefix(std::string_view text, std::size_t count);

// The number of user-perceived characters.
std::size_t graphemeCount(std::string_view text);

enum class Trim {
  Horizontal,            // spaces and tabs: the space separators and U+0009
  WhitespaceAndNewlines  // every Unicode white space character, line breaks included
};

// The text without the given white space at either end.
std::string_view trim(std::string_view text, Trim what);

// The text in canonical composition (NFC); malformed bytes become U+FFFD. Comparing two
// composed texts byte by byte orders them by their Unicode scalar values.
std::string composed(std::string_view text);

}  // namespace marquo::unicode
