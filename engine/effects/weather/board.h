#pragma once
// The canvas as the weather layer sees it: its size, the LED lattice, the sky atlas's anchors
// and the few functions every colour of the layer shares. Fixed for the life of one build.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/effects/effects.h"
#include "engine/effects/sky/sky_clock.h"
#include "engine/effects/weather/mesh.h"

namespace marquo::Weather {

struct Board {
  double w = 0, h = 0;
  double ar = 0.6;                          // the area ratio that instance counts scale with
  Mesh mesh;                                // centre (w/2, h/2), pitch and row step from the sign's lattice
  std::vector<double> ax, ay;               // the sky atlas's anchors, every kind
  int base = 0;                             // the kind of the layer's first sprite
  int led = 0;                              // the LED dot kind, base + 4
  const Effects::TextRoom* room = nullptr;  // where the text lies, which the clouds keep clear of

  Board(const Geo& geo, const Baked& baked, int firstKind)
      : w(geo.w),
        h(geo.h),
        ar(geo.ar),
        mesh{geo.w / 2, geo.h / 2, geo.grid[0], geo.grid[1]},
        ax(baked.ax),
        ay(baked.ay),
        base(firstKind),
        led(firstKind + 4),
        room(geo.room) {}

  double cx() const { return mesh.cx; }
  double cy() const { return mesh.cy; }
  double p() const { return mesh.sx; }
  double dy() const { return mesh.sy; }

  // A sprite of `kind` drawn unscaled with its anchor on (x, y).
  Float4 sprite(int kind, double x, double y) const {
    const auto k = static_cast<std::size_t>(kind);
    return Effects::place(x, y, ax[k], ay[k]);
  }

  // The LED dot (radius 16) drawn p/32 large, a dot of radius p/2, centred on (x, y).
  Float4 dot(double x, double y) const {
    const auto k = static_cast<std::size_t>(led);
    const double s = p() / 32;
    return {static_cast<float>(s), 0.f, static_cast<float>(x - s * ax[k]), static_cast<float>(y - s * ay[k])};
  }

  // 0.75 in the middle band of the board where the sign's text sits, rising to 1 from a third
  // of the height away from the centre.
  double vfade(double y) const {
    const double s = std::clamp((std::abs(y - h / 2) - 0.17 * h) / (0.33 * h - 0.17 * h), 0.0, 1.0);
    return 1 - 0.25 * (1 - Effects::smoothstep01(s));
  }
};

// v^(1/2.2): how a dot's share of a free point becomes its brightness.
inline double gamma(double v) {
  return std::pow(v, 0.45454545454545453);
}

}  // namespace marquo::Weather
