/*
 * Turns a colour text into a QColor, with white as the answer to unreadable input. "#3366CC" gives
 * 51, 102 and 204.
 */
#include <cstdint>

#include "saver/options/sheet.h"

namespace marquo::Sheet {
namespace {

// The value of one hexadecimal digit, or -1.
int digit(char letter) {
  if (letter >= '0' && letter <= '9') return letter - '0';
  if (letter >= 'a' && letter <= 'f') return letter - 'a' + 10;
  if (letter >= 'A' && letter <= 'F') return letter - 'A' + 10;
  return -1;
}

// The length in bytes of the UTF-8 character that starts `text`.
std::size_t firstCharacter(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx; leaving one behind would make the rest unreadable.
  std::size_t length = text.empty() ? 0 : 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
  return length;
}

}  // namespace

QColor color(std::string_view text) {
  const QColor white = QColor::fromRgbF(1, 1, 1, 1);
  const std::string_view rest = text.substr(firstCharacter(text));
  if (rest.empty()) return white;
  std::uint64_t number = 0;
  for (char letter : rest) {
    const int value = digit(letter);
    if (value < 0) return white;
    number = number * 16 + static_cast<std::uint64_t>(value);
    // Checked after each digit, so the 64-bit number cannot overflow, while leading zeros may be
    // any number.
    if (number > UINT32_MAX) return white;
  }
  // Short texts are not widened: "#F00" is 0x000F00, so green is 15 and red 0. Bits 24 to 31 are
  // ignored.
  return QColor::fromRgbF(static_cast<float>((number >> 16) & 0xFF) / 255.0f,
                          static_cast<float>((number >> 8) & 0xFF) / 255.0f,
                          static_cast<float>(number & 0xFF) / 255.0f, 1.0f);
}

}  // namespace marquo::Sheet
