#pragma once
// The weather as the engine sees it, carried from the weather client through the options
// into every frame. All three types are plain values compared field by field; every eased
// value is a pure function of the engine clock (seconds of the media clock since start).
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace marquo {

// The kinds of sky, with their raw values (the slots of `WeatherPlan::weights`).
enum class WeatherKind { clear = 0, partly = 1, cloudy = 2, rain = 3, snow = 4 };

namespace Weather {

// The five kinds in raw-value order.
inline constexpr std::array<WeatherKind, 5> ALL_KINDS{
    WeatherKind::clear, WeatherKind::partly, WeatherKind::cloudy, WeatherKind::rain, WeatherKind::snow};

// The kind of a raw value; nothing outside 0 to 4.
std::optional<WeatherKind> fromRaw(long long rawValue);
// The kind of a condition name of the weather feed ("fair" and "partlycloudy" mean partly);
// names match exactly, case included; nothing for any other name.
std::optional<WeatherKind> fromName(std::string_view name);
// The kind's text: its case name ("clear", "partly", ...).
std::string_view name(WeatherKind kind);
inline int rawValue(WeatherKind kind) {
  return static_cast<int>(kind);
}

}  // namespace Weather

// The kind being shown, the kind it is leaving and when the change began, so that every
// consumer cross-fades alike over the 10 seconds after `since`.
struct WeatherPlan {
  WeatherKind now = WeatherKind::clear;
  WeatherKind was = WeatherKind::clear;  // equal to `now` when there was no change
  double since = 0;                      // engine second the change began; -1000000 means long over
  bool bolt = true;                      // lightning may be drawn and thunder scheduled
  bool cap = false;                      // snow may settle on the sign's text

  WeatherPlan() = default;
  // `was` absent means no change; lightning allowed, no snow cap.
  WeatherPlan(WeatherKind shown, std::optional<WeatherKind> before, double changedAt)
      : now(shown), was(before.value_or(shown)), since(changedAt) {}

  // The share of each kind at engine time t, slot = raw value; slots 5 to 7 stay 0 and the
  // eight always sum to 1 (a smoothstep over the 10 seconds after `since`).
  std::array<double, 8> weights(double t) const;
  // "now|was|since|bolt|cap", e.g. "rain|clear|12.5|true|false"; changes with any field.
  std::string key() const;
  // Seconds it has been snowing at t (0 before `since`); 1000000 when it is not snowing.
  double settled(double t) const;
  // The first lightning flash at or after engine second t (the weather layer's timetable).
  static double nextFlash(double after);

  bool operator==(const WeatherPlan&) const = default;
};

// The temperature with an eased change from the previous value.
struct TempReading {
  double c = 0;                // degrees Celsius now
  std::optional<double> from;  // the value shown before the change; none when no change runs
  double at = 0;               // engine second the change began
  double dur = 8;              // seconds of the eased change
  bool fahrenheit = false;     // shown in degrees Fahrenheit; the value stays Celsius

  TempReading() = default;
  explicit TempReading(double celsius) : c(celsius) {}

  // The temperature to show at engine time t, in degrees Celsius: a cubic ease in and out
  // from `from` to `c` over `dur` seconds (at least 0.01) from `at`.
  double level(double t) const;

  bool operator==(const TempReading&) const = default;
};

}  // namespace marquo
