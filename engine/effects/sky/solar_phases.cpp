/*
 * Blends a day into four phase weights by turning the time into signed minutes from sunrise or
 * sunset and running them through overlapping smooth ramps.
 */
#include "engine/effects/sky/solar_phases.h"

#include <algorithm>
#include <cassert>

namespace marquo::Effects {
namespace {

double clamp01(double u) {
  return std::clamp(u, 0.0, 1.0);
}
double smooth(double u) {
  return u * u * (3 - 2 * u);
}  // u already clamped

}  // namespace

std::array<double, 4> skyAt(std::span<const double> day, double t) {
  assert(day.size() >= 4);
  const double rise = day[0], set = day[1], noon = day[2], polar = day[3];
  if (polar > 0) return {1, 0, 0, 0};
  if (polar < 0) return {0, 0, 1, 1};
  // Minutes into the night from the nearer horizon; negative by day.
  const double m = t < noon ? (rise - t) / 60 : (t - set) / 60;
  const double dayWeight = 1 - smooth(clamp01((m + 20) / 60));
  // Both branches give 1 at m = 6, so the peak has no jump; the rise starts at -50 and the fall
  // ends at 55.
  const double dusk = m < 6 ? smooth(clamp01((m + 50) / 56)) : 1 - smooth(clamp01((m - 6) / 49));
  const double night = smooth(clamp01((m - 18) / 37));
  const double dark = smooth(clamp01((m + 5) / 45));
  return {dayWeight, dusk, night, dark};
}

}  // namespace marquo::Effects
