#pragma once
// The records that carry one frame between the engine, the layout and the renderer.
//
// The engine resolves one `FrameState` for every frame of every view and every offscreen
// still; its `Look` is the part the layout reads, and the renderer reads the rest. A
// `SignFigure` is an optional drawing a host hands to the engine, copied into every frame.
// All of them are plain values, copied freely and never shared.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/content/document.h"
#include "engine/content/weather.h"
#include "platform/cal/calendar.h"
#include "platform/draw/canvas.h"
#include "platform/draw/geometry.h"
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

// An optional drawing that a host lays beside the sign's text.
struct SignFigure {
  // A laid figure, in points.
  struct Laid {
    draw::Rect box;              // where the figure lies
    double font = 0;             // its text size, from which the renderer derives its blur
    std::optional<double> band;  // a vertical band position handed to the board shader
    std::function<void(draw::Canvas&)> draw = [](draw::Canvas&) {};  // draws it, in points
  };

  std::string key;  // equal keys mean an identical figure
  // Lays the figure out for the distance between dot rows and the view's width and height,
  // all in points.
  std::function<Laid(double rowDistance, double width, double height)> lay = [](double, double, double) {
    return Laid{};
  };
};

// One frame's resolved state. `look` is present exactly when `block` is.
struct FrameState {
  std::optional<Block> block;  // the block shown; absent when nothing plays now
  std::optional<Look> look;    // the look of the moment
  double t = 0;                // engine time in seconds
  double cue = 0;              // engine time the current playlist slot began
  double since = 0;            // engine time the cue key last changed
  double now = 0;              // wall time in milliseconds since 1970-01-01 UTC
  double night = 1;            // night dimming factor, 1 = no dimming
  cal::Calendar cal;           // Gregorian calendar in the options' time zone
  bool textDrift = true;
  SignPlace place;
  std::optional<SignFigure> figure;  // the engine's figure, when a host gave one
  std::optional<double> even;        // the even dot pitch in points, with even steps only
  double unlit = 0.07;               // brightness of unlit dots
};

}  // namespace marquo
