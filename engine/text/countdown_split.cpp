/*
 * Turns a time difference into the values behind live digits, and keeps trailing spaces
 * measurable.
 */
#include "engine/text/countdown_split.h"

#include <cmath>

namespace marquo::Layout {

std::map<std::string, std::int64_t> split(double a, double b) {
  constexpr double MOST = 9007199254740992.0;  // 2^53
  double whole = std::floor(std::fabs(a - b) / 1000);
  // Without this, fmin would turn NaN or infinity into 2^53 seconds instead of 0.
  if (!std::isfinite(whole)) whole = 0;
  std::int64_t s = static_cast<std::int64_t>(std::fmin(whole, MOST));
  std::int64_t d = s / 86400;
  std::int64_t hh = s / 3600;
  // For example, 93784 seconds give d 1, h 2, hh 26, m 3 and s 4.
  return {{"d", d}, {"h", hh - 24 * d}, {"hh", hh}, {"m", s / 60 - 60 * hh}, {"s", s % 60}};
}

std::string keep(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  std::string kept = text.substr(0, end);
  for (std::size_t i = end; i < text.size(); ++i) kept += "\u00A0";
  return kept;
}

}  // namespace marquo::Layout
