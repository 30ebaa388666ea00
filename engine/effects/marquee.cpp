// The "marquee" effect, drawn in front of the text: a ring of theatre bulbs on a rounded
// rectangle inset from the canvas edge, about 30 px apart, cycling through four chase
// patterns. Each bulb is two instances: the bulb itself, always drawn (dim when unlit), and
// its glow, drawn only while the bulb is lit.
#include "engine/effects/marquee.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "engine/effects/effects.h"
#include "engine/effects/particles.h"
#include "engine/effects/sprites.h"

namespace marquo::Effects {

Double2 onRoundRect(double s, double x, double y, double w, double h, double r) {
  const double edgeX = w - 2 * r;
  const double edgeY = h - 2 * r;
  const double arc = std::numbers::pi * r / 2;
  const double lengths[8] = {edgeX, arc, edgeY, arc, edgeX, arc, edgeY, arc};
  for (int piece = 0; piece < 8; ++piece) {
    const double length = lengths[piece];
    if (s <= length) {
      const double u = s;
      const double sn = r > 0 ? r * std::sin(u / r) : 0;
      const double cs = r > 0 ? r * std::cos(u / r) : 0;
      switch (piece) {
        case 0:
          return {x + r + u, y};
        case 1:
          return {x + w - r + sn, y + r - cs};
        case 2:
          return {x + w, y + r + u};
        case 3:
          return {x + w - r + cs, y + h - r + sn};
        case 4:
          return {x + w - r - u, y + h};
        case 5:
          return {x + r - sn, y + h - r + cs};
        case 6:
          return {x, y + h - r - u};
        default:
          return {x + r - cs, y + r - sn};
      }
    }
    s -= length;
  }
  return {x + r, y};
}

namespace {

// A whole-number step counter, never negative, taken modulo `m`. fmod is exact on doubles, so
// counts beyond the integer range reduce correctly; a count that is not finite is step 0.
std::int64_t stepMod(double steps, std::int64_t m) {
  double r = std::fmod(std::floor(steps), static_cast<double>(m));
  if (!std::isfinite(r)) return 0;
  if (r < 0) r += static_cast<double>(m);
  return static_cast<std::int64_t>(r);
}

}  // namespace

bool marqueeLit(int i, int bulbs, double t) {
  const double block = std::floor(t / 4);
  switch (stepMod(block, 4)) {
    case 0:
      return (i + stepMod(9 * t, 3)) % 3 == 0;
    case 1:
      return i % 2 == stepMod(2.5 * t, 2);
    case 2: {
      const double f = (t - 4 * block) / 4;
      return bulbs * f * 1.05 >= i;
    }
    default:
      return (i + stepMod(9 * t, 3)) % 3 != 0;
  }
}

namespace {

struct Layout {
  int bulbs = 0;
  std::vector<Double2> at;  // bulb centres
  std::array<double, 2> ax{}, ay{};
  Double3 lit{}, unlit{};
};

std::vector<Kind> marqueeKinds(const Geo&, const std::optional<SkyDay>&) {
  return {dot(8), dot(13)};
}

Inst marqueeBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>&,
                  const std::optional<SkyDay>&) {
  if (!covers(baked, 2)) return EMPTY;
  auto layout = std::make_shared<Layout>();
  const double w = geo.w - 30;
  const double h = geo.h - 30;
  const double r = std::clamp((std::min(w, h) - 30) / 2, 0.0, 48.0);
  const double perimeter = 2 * (w + h) - 8 * r + 2 * std::numbers::pi * r;
  // About 30 px apart, always a multiple of six so that every pattern closes round the ring.
  layout->bulbs = std::max(6, 6 * static_cast<int>(std::round(perimeter / 180)));
  layout->at.reserve(static_cast<std::size_t>(layout->bulbs));
  for (int i = 0; i < layout->bulbs; ++i) {
    layout->at.push_back(onRoundRect(i * perimeter / layout->bulbs, 15, 15, w, h, r));
  }
  for (std::size_t k = 0; k < 2; ++k) {
    layout->ax[k] = baked.ax[k];
    layout->ay[k] = baked.ay[k];
  }
  layout->lit = rgb("#FFD38A");
  layout->unlit = rgb("#FFB347");

  const int n = 2 * layout->bulbs;
  std::vector<int> kinds(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) kinds[static_cast<std::size_t>(j)] = j % 2;
  Inst inst;
  inst.n = n;
  inst.kindOf = std::move(kinds);
  inst.xf = [layout](int j, double t, const Pre*) -> Float4 {
    const int bulb = j / 2;
    const auto kind = static_cast<std::size_t>(j % 2);
    if (kind == 1 && !marqueeLit(bulb, layout->bulbs, t)) return HIDE;
    const Double2& at = layout->at[static_cast<std::size_t>(bulb)];
    return place(at[0], at[1], layout->ax[kind], layout->ay[kind]);
  };
  inst.col = [layout](int j, double t, const Pre*) {
    const bool lit = marqueeLit(j / 2, layout->bulbs, t);
    const double alpha = j % 2 == 1 ? 0.35 : lit ? 1 : 0.14;
    return rgba(lit ? layout->lit : layout->unlit, alpha);
  };
  return inst;
}

const Registration entry{"marquee", &marquee};

}  // namespace

const Def& marquee() {
  static const Def def{.kinds = marqueeKinds, .build = marqueeBuild, .field = {}, .role = Role::inFront()};
  return def;
}

}  // namespace marquo::Effects
