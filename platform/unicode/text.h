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

// True when the bytes are well-formed UTF-8 throughout.
bool isValidUTF8(std::string_view text);

// The bytes read as UTF-8, each malformed sequence replaced by U+FFFD; well-formed text comes
// back unchanged. For bytes from a peer that must be read as text whatever they hold.
std::string withReplacement(std::string_view bytes);

// The text folded for matching typed searches, without a locale: compatibility forms and
// widths unified (full-width and half-width forms read as their plain letters), case folded,
// diacritics removed, then composed again so that a Hangul syllable is never a prefix of
// another and a kana keeps its voicing mark. An accented name, its upper-case form without
// accents and its full-width form all fold alike.
std::string searchFolded(std::string_view text);

}  // namespace marquo::unicode
