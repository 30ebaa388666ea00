/*
 * Maps weather kinds to raw values and names, and works out what to show at an engine time. The
 * plan and the reading hold only where a change starts; weights, settled and level derive its
 * progress from t, so times may be asked for in any order.
 */
#include "engine/content/weather.h"

#include <algorithm>
#include <cmath>

#include "platform/json/number_text.h"

namespace marquo {

namespace Weather {

std::optional<WeatherKind> fromRaw(long long rawValue) {
  if (rawValue < 0 || rawValue > 4) return std::nullopt;
  return static_cast<WeatherKind>(rawValue);
}

std::optional<WeatherKind> fromName(std::string_view name) {
  // Both aliases become "partly" first, since the loop knows only the texts that Weather::name
  // returns.
  if (name == "fair" || name == "partlycloudy") name = "partly";
  for (const WeatherKind candidate : ALL_KINDS) {
    if (Weather::name(candidate) == name) return candidate;
  }
  return std::nullopt;
}

std::string_view name(WeatherKind kind) {
  switch (kind) {
    case WeatherKind::clear:
      return "clear";
    case WeatherKind::partly:
      return "partly";
    case WeatherKind::cloudy:
      return "cloudy";
    case WeatherKind::rain:
      return "rain";
    case WeatherKind::snow:
      return "snow";
  }
  return "clear";
}

}  // namespace Weather

std::array<double, 8> WeatherPlan::weights(double t) const {
  // A moment that is not a number (a change time or clock of NaN) counts as long after the
  // change, so the shares still sum to 1 instead of all becoming NaN.
  const double tenths = (t - since) / 10.0;  // of the 10-second change
  const double x = std::isnan(tenths) ? 1.0 : std::clamp(tenths, 0.0, 1.0);
  // At 2.5 seconds after the change began, x = 0.25 and s = 0.0625 * 2.5 = 0.15625.
  const double s = x * x * (3.0 - 2.0 * x);
  std::array<double, 8> shares{};
  shares[static_cast<std::size_t>(Weather::rawValue(was))] = 1.0 - s;
  // Added rather than assigned: when both kinds are equal, the two shares meet in one slot and
  // must make 1.
  shares[static_cast<std::size_t>(Weather::rawValue(now))] += s;
  return shares;
}

std::string WeatherPlan::key() const {
  std::string text(Weather::name(now));
  text += '|';
  text += Weather::name(was);
  text += '|';
  appendNumber(text, since);
  text += bolt ? "|true" : "|false";
  text += cap ? "|true" : "|false";
  return text;
}

double WeatherPlan::settled(double t) const {
  return now == WeatherKind::snow ? std::max(0.0, t - since) : 1000000.0;
}

double TempReading::level(double t) const {
  if (!from) return c;
  // The lower bound on dur keeps a zero duration from dividing by zero.
  const double x = std::clamp((t - at) / std::max(dur, 0.01), 0.0, 1.0);
  // At x = 0.25 this gives 0.0625, so a change from 10 to 18 degrees shows 10.5.
  const double eased =
      x < 0.5 ? 4.0 * x * x * x : 1.0 - (2.0 - 2.0 * x) * (2.0 - 2.0 * x) * (2.0 - 2.0 * x) / 2.0;
  return *from + (c - *from) * eased;
}

}  // namespace marquo
