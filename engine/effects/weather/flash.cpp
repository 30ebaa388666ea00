#include "engine/effects/weather/flash.h"

#include <cmath>

namespace marquo::Weather {
namespace {

// The engine's hash of three numbers to a fraction in [0, 1).
double hash(double x, double y, double z) {
  double v = std::sin(x * 127.1 + y * 311.7 + z * 74.7 + 1.3) * 43758.5453;
  return v - std::floor(v);
}

}  // namespace

double flash(double k) { return FLASH_SLOT * k + 22.5 + (hash(k, 11, 1) - 0.5) * 15; }

double nextFlash(double after) {
  // Start a slot early so the walk can never step over the first flash at or after t.
  double k = std::floor(after / FLASH_SLOT) - 1;
  while (flash(k) < after) k += 1;
  return flash(k);
}

std::optional<Strike> strikeAt(double t) {
  double k = std::floor(t / FLASH_SLOT);
  double s = t - flash(k);
  if (s >= 0 && s < FLASH_LENGTH) return Strike{k, s};
  return std::nullopt;
}

}  // namespace marquo::Weather
