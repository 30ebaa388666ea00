#pragma once
// Helpers for the effect program tests: an atlas layout without pixels (cells and anchors as
// baking places them) and the inverse of an instance transform.
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/seeded_random.h"
#include "engine/effects/effects.h"

namespace marquo::testing {

// The cells and anchors that baking gives these kinds, with margin m on every side, one cell
// after the other on a single shelf; no image.
inline Baked bakedFor(const std::vector<Kind>& kinds, double m = 2) {
  Baked baked;
  float x = 0;
  for (const Kind& kind : kinds) {
    const auto w = static_cast<float>(std::ceil(kind.r - kind.l) + 2 * m);
    const auto h = static_cast<float>(std::ceil(kind.b - kind.t) + 2 * m);
    baked.rects.push_back({x, 0, w, h});
    baked.ax.push_back(m - kind.l);
    baked.ay.push_back(m - kind.t);
    x += w;
  }
  return baked;
}

inline Geo canvas(double w, double h) {
  Geo geo;
  geo.w = w;
  geo.h = h;
  geo.ar = std::clamp(w * h / 304500, 0.6, 3.0);
  return geo;
}

// An effect built for a canvas, with its kinds and atlas.
struct Built {
  std::vector<Kind> kinds;
  Baked baked;
  Inst inst;

  int kindOf(int i) const { return inst.kindOf ? (*inst.kindOf)[static_cast<std::size_t>(i)] : 0; }
};

inline Built build(const Def& def, const Geo& geo) {
  Built built;
  built.kinds = def.kinds(geo, std::nullopt);
  built.baked = bakedFor(built.kinds);
  built.inst = def.build(geo, built.baked, std::nullopt, std::nullopt);
  return built;
}

// The first `count` draws of a generator made with `seed`.
inline std::vector<double> draws(std::uint32_t seed, std::size_t count) {
  SeededRandom random = SeededRandom::init(seed);
  std::vector<double> r(count);
  for (double& v : r) v = random.next();
  return r;
}

// Where an instance's anchor lands, its angle and its scale, read back from its transform.
struct Placed {
  double x, y, angle, scale;
};

inline Placed placed(const Built& built, int i, double t) {
  const Float4 xf = built.inst.xf(i, t, nullptr);
  const auto k = static_cast<std::size_t>(built.kindOf(i));
  const double ax = built.baked.ax[k], ay = built.baked.ay[k];
  const auto c = static_cast<double>(xf[0]), s = static_cast<double>(xf[1]);
  return {c * ax - s * ay + static_cast<double>(xf[2]), s * ax + c * ay + static_cast<double>(xf[3]),
          std::atan2(s, c), std::hypot(c, s)};
}

// Every instance's kind, transform and colour at t, as the renderer would read them.
inline std::vector<std::array<float, 9>> frame(const Inst& inst, double t) {
  const Pre pre = inst.pre ? inst.pre(t) : Pre{};
  const Pre* p = inst.pre ? &pre : nullptr;
  std::vector<std::array<float, 9>> out;
  for (int i = 0; i < inst.n; ++i) {
    const int k = inst.kind     ? inst.kind(i, t, p)
                  : inst.kindOf ? (*inst.kindOf)[static_cast<std::size_t>(i)]
                                : 0;
    const Float4 xf = inst.xf(i, t, p), col = inst.col(i, t, p);
    out.push_back({static_cast<float>(k), xf[0], xf[1], xf[2], xf[3], col[0], col[1], col[2], col[3]});
  }
  return out;
}

}  // namespace marquo::testing
