#pragma once
// What the effect benchmarks share: the largest canvas (area ratio 3, the most instances) and
// an atlas's cells and anchors laid out as baking lays them, without drawing pixels.
#include <cmath>
#include <vector>

#include "engine/effects/effects.h"

namespace marquo::bench {

inline Geo largest() {
  Geo geo;
  geo.w = 1280;
  geo.h = 720;
  geo.ar = 3;
  return geo;
}

inline Baked cellsFor(const std::vector<Kind>& kinds) {
  Baked baked;
  float x = 0;
  for (const Kind& kind : kinds) {
    const auto w = static_cast<float>(std::ceil(kind.r - kind.l) + 4);
    baked.rects.push_back({x, 0, w, static_cast<float>(std::ceil(kind.b - kind.t) + 4)});
    baked.ax.push_back(2 - kind.l);
    baked.ay.push_back(2 - kind.t);
    x += w;
  }
  return baked;
}

// One instance as the renderer records it.
struct Record {
  Float4 xf, col, rect;
};

}  // namespace marquo::bench
