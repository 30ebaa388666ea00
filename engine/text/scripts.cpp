/*
 * Tells whether a UTF-8 text holds at least one character of a script, by running a range test
 * over it until the first hit. The Hangul, kana and Vietnamese questions decode the text to
 * scalars first; the ASCII one reads the raw bytes.
 */
#include "engine/text/scripts.h"

#include <algorithm>

#include "platform/text/utf8.h"

namespace marquo::Scripts {

namespace {
template <typename Test>
bool any(std::string_view text, Test test) {
  std::u32string scalars = text::scalars(text);
  return std::any_of(scalars.begin(), scalars.end(), test);
}
}  // namespace

bool isHangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

bool isKana(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

// Accented letters that other languages share, such as é or à, don't count.
bool isVietnamese(char32_t c) {
  switch (c) {
    case 0x102:
    case 0x103:
    case 0x110:
    case 0x111:
    case 0x1A0:
    case 0x1A1:
    case 0x1AF:
    case 0x1B0:
      return true;
    default:
      return c >= 0x1EA0 && c <= 0x1EF9;
  }
}

bool hasHangul(std::string_view text) {
  return any(text, isHangul);
}
bool hasKana(std::string_view text) {
  return any(text, isKana);
}
bool hasVietnamese(std::string_view text) {
  return any(text, isVietnamese);
}

bool hasAsciiLetterOrDigit(std::string_view text) {
  // Bytes are enough: in UTF-8 every byte of a multi-byte character is 0x80 or above.
  return std::any_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

}  // namespace marquo::Scripts
