#include "platform/json/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace marquo {

void appendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]x. to_chars ignores the locale.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));

  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t e = text.find('e');
  // The digits without the point, on the stack: keys are built every frame without allocating.
  char digitBuffer[sizeof buffer];
  size_t digitCount = 0;
  for (char c : text.substr(0, e)) {
    if (c != '.') digitBuffer[digitCount++] = c;
  }
  const std::string_view digits(digitBuffer, digitCount);
  char exponentText[sizeof buffer] = {};
  text.substr(e + 1).copy(exponentText, sizeof exponentText - 1);
  const int exponent = std::atoi(exponentText);
  // The decimal point stands after `point` digits of `digits`.
  const int point = exponent + 1;
  const int count = static_cast<int>(digits.size());

  if (negative) out += '-';
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<size_t>(point - count), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<size_t>(point));
    out += '.';
    out += digits.substr(static_cast<size_t>(point));
  }
}

std::string numberText(double value) {
  std::string out;
  appendNumber(out, value);
  return out;
}

}  // namespace marquo
