#pragma once
// How the board is drawn and which outside facts (language, zone, weather, temperature)
// apply. A plain value that its owner builds whole and hands to the engine; the engine
// reacts only when it differs from the value it holds.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/content/weather.h"

namespace marquo {

struct SignOptions {
  std::int64_t dots = 3;                 // density step 1 to 5 (135, 111, 91, 73, 59 rows); else 91
  bool mirror = false;                   // the whole board mirrored left to right
  std::string lang;                      // language of dates and day counts; see SignOptions()
  bool h24 = true;                       // 24-hour clock without am/pm; see SignOptions()
  std::string timeZone;                  // zone identifier of the sign's calendar; see SignOptions()
  std::optional<double> fixedNow;        // ms since 1970 the wall clock reads at engine time 0
  std::uint32_t seed = 1;                // seed of the player's shuffles
  bool textDrift = true;                 // still text drifts slowly round its place
  bool battery = true;                   // read the battery for clocks that show it
  std::optional<double> deskRows;        // dot spacing = view height / deskRows (desktop pictures)
  bool evenSteps = false;                // dot spacing rounded to even device pixels, at least 8
  double unlit = 0.07;                   // level of the dots that are off
  double clockScale = 1;                 // size of the clock, the countdown and the saver's words
  double planeScale = 1;                 // size of the sky's aeroplane
  double fxScale = 1;                    // size of the effect sprites
  std::optional<WeatherPlan> weather;    // absent: no weather layer
  std::optional<TempReading> temp;       // absent: no thermometer
  bool places = false;                   // move between the three places every 600 seconds
  std::optional<std::int64_t> placePin;  // stay at place 0 centre, 1 bottom right, 2 top left
  double motionSpeed = 1;                // text motion durations are divided by it

  // The defaults, with the user's settings at the moment of the call: `lang` the first
  // preferred language ("en" when none), `h24` whether the locale's preferred hour pattern
  // uses "H", `timeZone` the current zone.
  SignOptions();

  // The desktop-picture values: 210 rows, clock 0.65, effects 0.6, aeroplane 2.2.
  void desk();

  bool operator==(const SignOptions&) const = default;
};

}  // namespace marquo
