#pragma once
// The day's sun and moon facts for a time zone, and the sun or moon of a drawn sky frame.
// Both are plain values compared field by field. `SkyDay` is made by `Sky::day` whenever the
// renderer resolves the sky for a frame and is handed to the sky's sprite makers, instance
// program and field; `SkyBody` is what the renderer records of the sun and moon it drew.
#include "engine/effects/vectors.h"

namespace marquo {

struct SkyDay {
  double rise = 21600;  // sunrise, seconds after local midnight
  double set = 64800;   // sunset, seconds after local midnight
  double noon = 43200;  // solar noon, seconds after local midnight
  int polar = 0;        // 0 ordinary day; -1 the sun does not rise; +1 the sun does not set
  double moon = 0;      // lit fraction of the moon, 0...1; below 0.02 stored as 0
  bool right = true;    // the lit limb is on the right as seen from the place

  bool operator==(const SkyDay&) const = default;
};

struct SkyBody {
  double x = 0;                      // centre, output pixels from the left edge
  double y = 0;                      // centre, output pixels from the top edge (y down)
  double r = 0;                      // radius in output pixels
  Float4 color{0.f, 0.f, 0.f, 0.f};  // colour and alpha as drawn
  bool sun = false;                  // true for the sun, false for the moon

  bool operator==(const SkyBody&) const = default;
};

}  // namespace marquo
