// The "rain" effect: slanted streaks at three depths falling fast across the board, the nearest
// ones throwing three droplets where they land on the bottom edge.
#include <cmath>
#include <memory>

#include "engine/content/seeded_random.h"
#include "engine/effects/effects.h"
#include "engine/effects/particles.h"
#include "engine/effects/sprites.h"

namespace marquo::Effects {
namespace {

constexpr std::size_t KIND_COUNT = 4;
constexpr std::size_t DROPLET = 3;
constexpr double SLANT = -0.21;        // px of x per px of fall: drops move left as they fall
constexpr double DROPLET_LIFE = 0.35;  // seconds a droplet shows after its streak lands

struct Streak {
  double fall;   // seconds to fall from 80 px above the top to the bottom edge
  double phase;  // fraction of the fall at t = 0
};

struct Layout {
  Geo geo;
  std::vector<Streak> streaks;
  Double3 far, near, droplet;
  Anchors<KIND_COUNT> anchor;
};

std::vector<Kind> rainKinds(const Geo&, const std::optional<SkyDay>&) {
  std::vector<Kind> kinds;
  for (const double s : DEPTHS) kinds.push_back(vline(2 * s + 1.2, 46 * s + 16));
  kinds.push_back(dot(2));
  return kinds;
}

Float4 streakXf(const Layout& layout, std::size_t i, double t) {
  const Streak& streak = layout.streaks[i];
  const double w = layout.geo.w, h = layout.geo.h;
  const double s = DEPTHS[i % 3];
  const double length = 46 * s + 16;
  const double u = t / streak.fall + streak.phase;
  const double cycle = std::floor(u);
  const double yh = (h + 80) * (u - cycle) - 80;
  const double x0 = (w + 140) * hash3(static_cast<double>(i), cycle, 5) - 20;
  const double xh = x0 + (yh + 80) * SLANT;
  // The streak's centre sits half a length behind its head along the slant.
  return place(xh - 0.5 * SLANT * length, yh - 0.5 * length, std::atan(-SLANT), 1, layout.anchor.ax[i % 3],
               layout.anchor.ay[i % 3]);
}

// The seconds since streak `owner` last landed, and the cycle it is in.
std::pair<double, double> sinceLanding(const Layout& layout, std::size_t owner, double t) {
  const Streak& streak = layout.streaks[owner];
  const double u = t / streak.fall + streak.phase;
  const double cycle = std::floor(u);
  return {(u - cycle) * streak.fall, cycle};
}

Float4 dropletXf(const Layout& layout, std::size_t j, double t) {
  const std::size_t owner = 3 * (j / 3) + 2;  // every near streak owns three droplets
  const double g = static_cast<double>(j % 3);
  const auto [tau, cycle] = sinceLanding(layout, owner, t);
  if (tau > DROPLET_LIFE) return HIDE;
  const double w = layout.geo.w, h = layout.geo.h;
  const double l = static_cast<double>(owner);
  const double landed = (w + 140) * hash3(l, cycle - 1, 5) - 20 + (h + 80) * SLANT;
  const double x = landed + (2 * hash3(l, cycle, 10 + g) - 1) * 70 * tau;
  const double y = h - 2 - (70 + 80 * hash3(l, cycle, 20 + g)) * tau + 300 * tau * tau;
  return place(x, y, layout.anchor.ax[DROPLET], layout.anchor.ay[DROPLET]);
}

Inst rainBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>&, const std::optional<SkyDay>&) {
  if (!covers(baked, KIND_COUNT)) return EMPTY;
  auto layout = std::make_shared<Layout>();
  layout->geo = geo;
  layout->far = rgb("#10AAF7");
  layout->near = rgb("#6CC9FF");
  layout->droplet = rgb("#9FDCFF");
  layout->anchor = Anchors<KIND_COUNT>::from(baked);
  // A multiple of 3, so that every near streak has its three droplets.
  const int streaks = std::max(3, 3 * static_cast<int>(std::round(50 * geo.ar)));
  SeededRandom random = SeededRandom::init(13);
  std::vector<int> kinds(2 * static_cast<std::size_t>(streaks), static_cast<int>(DROPLET));
  layout->streaks.reserve(static_cast<std::size_t>(streaks));
  for (int i = 0; i < streaks; ++i) {
    const double s = DEPTHS[static_cast<std::size_t>(i % 3)];
    layout->streaks.push_back({(80 + geo.h) / (420 * s + 520), random.next()});
    kinds[static_cast<std::size_t>(i)] = i % 3;
  }

  Inst inst;
  inst.n = 2 * streaks;
  inst.kindOf = std::move(kinds);
  inst.xf = [layout](int i, double t, const Pre*) -> Float4 {
    const auto index = static_cast<std::size_t>(i);
    const std::size_t falling = layout->streaks.size();
    return index < falling ? streakXf(*layout, index, t) : dropletXf(*layout, index - falling, t);
  };
  inst.col = [layout](int i, double t, const Pre*) -> Float4 {
    const auto index = static_cast<std::size_t>(i);
    const std::size_t falling = layout->streaks.size();
    if (index < falling) {
      const std::size_t kind = index % 3;
      return rgba(kind == 2 ? layout->near : layout->far, 0.25 + 0.6 * DEPTHS[kind]);
    }
    const std::size_t owner = 3 * ((index - falling) / 3) + 2;
    const double tau = sinceLanding(*layout, owner, t).first;
    return rgba(layout->droplet, tau > DROPLET_LIFE ? 0.0 : 1 - tau / DROPLET_LIFE);
  };
  return inst;
}

const Registration entry{"rain", &rain};

}  // namespace

const Def& rain() {
  static const Def def{.kinds = rainKinds, .build = rainBuild, .field = {}, .role = {}};
  return def;
}

}  // namespace marquo::Effects
