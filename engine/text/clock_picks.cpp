#include "engine/text/clock_picks.h"

#include <cmath>

namespace marquo::Layout {

namespace {
constexpr double SECOND = 1000;
constexpr double TEN_SECONDS = 10000;
constexpr double MINUTE = 60000;
constexpr double TEN_MINUTES = 600000;
constexpr double HOUR = 3600000;
}  // namespace

int clockPick(double t, double unit, int modulus) {
  double q = std::floor(t / unit);
  if (!std::isfinite(q) || modulus <= 0) return 0;
  // fmod is exact on doubles, so even quotients beyond the integer range reduce correctly;
  // a negative remainder is moved up into range instead of becoming a negative index.
  double r = std::fmod(q, static_cast<double>(modulus));
  if (r < 0) r += modulus;
  return static_cast<int>(r);
}

int hourValue(double t, bool h24) {
  int v = clockPick(t, HOUR, 24);
  if (h24) return v;
  v %= 12;
  return v == 0 ? 12 : v;
}

int hourTensPick(double t, bool h24) {
  return hourValue(t, h24) / 10;
}
int hourUnitsPick(double t, bool h24) {
  return hourValue(t, h24) % 10;
}
int colonPick(double t, bool h24) {
  return hourUnitsPick(t, h24) * 6 + minuteTensPick(t);
}
int minuteTensPick(double t) {
  return clockPick(t, TEN_MINUTES, 6);
}
int minuteUnitsPick(double t) {
  return clockPick(t, MINUTE, 10);
}
int secondsTensPick(double t) {
  return clockPick(t, TEN_SECONDS, 6);
}
int secondsUnitsPick(double t) {
  return clockPick(t, SECOND, 10);
}
int ampmPick(double t) {
  return clockPick(t, HOUR, 24) > 11 ? 1 : 0;
}

}  // namespace marquo::Layout
