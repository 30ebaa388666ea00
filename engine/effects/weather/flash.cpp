#include "engine/effects/weather/flash.h"

#include <cmath>

#include "engine/content/weather.h"
#include "engine/effects/effects.h"

namespace marquo::Weather {

double flash(double k) {
  return FLASH_SLOT * k + 22.5 + (hash3(k, 11, 1) - 0.5) * 15;
}

double nextFlash(double after) {
  // Start a slot early so the walk can never step over the first flash at or after t; it takes
  // at most two steps. The walk is bounded because beyond 2^53 slots k + 1 equals k.
  double k = std::floor(after / FLASH_SLOT) - 1;
  for (int step = 0; step < 3 && flash(k) < after; ++step) k += 1;
  return flash(k);
}

std::optional<Flash> strikeAt(double t) {
  double k = std::floor(t / FLASH_SLOT);
  double s = t - flash(k);
  if (s >= 0 && s < FLASH_LENGTH) return Flash{k, s};
  return std::nullopt;
}

}  // namespace marquo::Weather

namespace marquo {

double WeatherPlan::nextFlash(double after) {
  return Weather::nextFlash(after);
}

}  // namespace marquo
