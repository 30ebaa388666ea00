#pragma once
// The records that carry one frame between the engine, the layout and the renderer.
//
// The engine resolves one `FrameState` for every frame of every view and every offscreen
// still; its `Look` (engine/text/look.h) is the part the layout reads, and the renderer reads
// the rest. A
// `SignFigure` is an optional drawing a host hands to the engine, copied into every frame.
// All of them are plain values, copied freely and never shared.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/content/document.h"
#include "engine/text/look.h"
#include "platform/cal/calendar.h"
#include "platform/draw/canvas.h"
#include "platform/draw/geometry.h"

namespace marquo {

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
