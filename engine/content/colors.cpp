/*
 * Turns a colour text into three floats by trimming it, cutting it to six characters and reading
 * those as one number whose bytes become red, green and blue.
 */
#include "engine/content/colors.h"

#include <cstdint>
#include <optional>

#include "platform/unicode/text.h"

namespace marquo::Colors {
namespace {

std::optional<std::uint32_t> hexNumber(std::string_view digits) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // Eight hexadecimal digits fill 32 bits exactly, so this limit keeps the sum below from
  // overflowing; a lone "+" ends here as empty.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::array<float, 3> rgb(std::string_view text) {
  std::string_view rest = unicode::trim(text, unicode::Trim::Horizontal);
  if (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
  // Six user-perceived characters, so a digit carrying a combining mark is not split.
  rest = unicode::graphemePrefix(rest, 6);
  // Fewer than six digits fill the low bytes: "#FF8000" gives 1, 0.502, 0, but "#80" gives 0, 0,
  // 0.502.
  const std::uint32_t value = hexNumber(rest).value_or(0xFFFFFFu);
  return {static_cast<float>((value >> 16) & 0xFFu) / 255.0f,
          static_cast<float>((value >> 8) & 0xFFu) / 255.0f, static_cast<float>(value & 0xFFu) / 255.0f};
}

}  // namespace marquo::Colors
