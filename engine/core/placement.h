#pragma once
// Where the sign's laid text sits on the board in one frame and how it moves: the LED lattice
// that covers the view, the slow orbit that keeps a still sign from burning in, the marquee
// motion (swing or slide), the start-up fade, the drift of still text, and the text origin at
// the sign's place (0 centre, 1 bottom right, 2 top left). Recomputed every frame from the frame
// state, the geometry and the view; a plain value, no state.
#include <array>
#include <cstdint>
#include <utility>

#include "engine/core/frame_records.h"
#include "engine/text/layout_geometry.h"

namespace marquo {

struct Placement {
  float dx = 1;       // LED spacing along a row, pixels
  float dy = 1;       // spacing between rows, pixels
  float columns = 1;  // lattice size in dots
  float rows = 1;
  double orbitX = 0;  // orbit offset, points
  double orbitY = 0;
  double motion = 0;  // marquee offset, points
  double fade = 1;    // start-up fade of the text, 0 … 1
  double driftX = 0;  // drift of still text, points
  double driftY = 0;
  double X = 0;      // where the laid text's origin lies, points
  double restX = 0;  // the origin's x without the motion offset, points
  double Y = 0;
  double margin = 0;  // the edge margin, 0.07 × H

  // The lattice's spacing along a row and between rows for a spacing `dx` along a row, in pixels
  // as the shaders work it out: rows a whole number of pixels apart when `dx` is one.
  static std::array<float, 2> spacing(float dx);

  // The frame's placement on a W × H point view at `scale` pixels a point, `full` pixels.
  static Placement of(const FrameState& st, const Geometry& g, double W, double H, double scale,
                      std::pair<int, int> full);

  // The orbit's number of steps for a dot pitch (points) at a scale, and the step of the frame:
  // −1 during the first five minutes after the cue changed, else the minute count modulo the
  // steps.
  static std::int64_t orbitSteps(double pitch, double scale);
  static std::int64_t orbitStep(const FrameState& st, double pitch, double scale);

  // The slow drift of still text in whole pixels on a view H points high at `scale` pixels a
  // point. It moves a pixel at a time, seconds apart, so a still sign that drifts need be drawn
  // again only when this changes. (0, 0) when the frame's text does not drift.
  static std::array<double, 2> driftPixels(const FrameState& st, double H, double scale);
};

}  // namespace marquo
