/*
 * Converts between UTF-8 bytes and 32-bit scalar values, putting U+FFFD for what is not valid in
 * either direction.
 */
#include "platform/text/utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace marquo::text {

std::u32string scalars(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  auto length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    // Moves `i` forward even on a malformed sequence, which it reports as a negative `c`, so the
    // loop ends.
    U8_NEXT(bytes, i, length, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

std::string utf8(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t c : scalars) {
    // Replaced before the length is chosen, so the substitute takes the three-byte branch.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    auto byte = [&out](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
    std::uint32_t v = c;
    if (v < 0x80) {
      byte(v);
    } else if (v < 0x800) {
      byte(0xC0 | (v >> 6));
      byte(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
      // U+20AC becomes E2 82 AC.
      byte(0xE0 | (v >> 12));
      byte(0x80 | ((v >> 6) & 0x3F));
      byte(0x80 | (v & 0x3F));
    } else {
      byte(0xF0 | (v >> 18));
      byte(0x80 | ((v >> 12) & 0x3F));
      byte(0x80 | ((v >> 6) & 0x3F));
      byte(0x80 | (v & 0x3F));
    }
  }
  return out;
}

}  // namespace marquo::text
