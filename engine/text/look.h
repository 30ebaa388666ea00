#pragma once
// What the layout reads of a frame (`Look`) and the sign's placement of the moment
// (`SignPlace`): plain records that the engine resolves into every frame state, kept here below
// the engine core so that the layout, whose input they are, includes nothing of the core.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/content/document.h"
#include "engine/content/weather.h"
#include "platform/power/battery.h"

namespace marquo {

// The sign's placement of the moment; the engine offers it as `SignEngine::Place`.
// Outside a change `was` equals `now` and `alpha` and `mix` are 1.
struct SignPlace {
  std::int64_t now = 0;  // the place moved to or stood at: 0 centre, 1 bottom right, 2 top left
  std::int64_t was = 0;  // the place left during a change; equal to `now` outside one
  double alpha = 1;      // the sign's opacity: 1, falling to 0 at the change, rising back to 1
  double mix = 1;        // cross-fade weight from `was` (0) to `now` (1)

  bool operator==(const SignPlace&) const = default;
};

// What layout and renderer read of a frame: the block shown and the settings that change
// how it lays out.
struct Look {
  Block block;
  std::int64_t dots = 3;  // dot size setting, 1 to 5
  bool mirror = false;
  double W = 0;      // view width in points
  double H = 0;      // view height in points
  double scale = 1;  // pixels per point
  std::string lang = "en";
  bool h24 = false;
  std::optional<BatteryReading> battery;  // absent when no reading was ever made
  std::optional<double> pitch;            // dot pitch in points; absent lets the layout derive it
  double clockScale = 1;                  // the options' factor, × 0.7 at an off-centre place
  double fxScale = 1;                     // the options' factor, × the desk-rows factor
  double planeScale = 1;
  std::optional<WeatherPlan> weather;
  std::optional<TempReading> temp;
  std::int64_t place = 0;  // 0 centre, 1 bottom right, 2 top left
  double motionSpeed = 1;

  bool operator==(const Look&) const = default;
};

}  // namespace marquo
