// The "heart" effect: hearts of three sizes rising from below the board to above it, swaying,
// tilting with the sway, the largest ones beating.
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/content/seeded_random.h"
#include "engine/effects/effects.h"
#include "engine/effects/particles.h"
#include "engine/effects/shapes.h"
#include "engine/effects/sprites.h"

namespace marquo::Effects {
namespace {

constexpr std::size_t KIND_COUNT = 3;
constexpr double PI = std::numbers::pi;
// How far below the bottom a heart of each kind starts and above the top it ends, px.
constexpr std::array<double, KIND_COUNT> MARGIN{20, 36, 60};
constexpr double BEAT = 1.1;  // seconds between two beats of the largest hearts

struct Heart {
  double start;      // fraction of the rise at t = 0
  double phase;      // sway phase
  double frequency;  // sway frequency, Hz
  int color;         // index into the heart colours
  double beat;       // beat offset, s
};

struct Layout {
  Geo geo;
  std::vector<Heart> hearts;
  std::vector<Double3> colors;
  Anchors<KIND_COUNT> anchor;
};

std::vector<Kind> heartKinds(const Geo&, const std::optional<SkyDay>&) {
  return {shape(Shapes::heart(), 20, 2.4), shape(Shapes::heart(), 36, 0), shape(Shapes::heart(), 60, 0)};
}

// Two quick pulses, the second weaker, once every BEAT seconds.
double beatScale(double t, double offset) {
  const double p = std::fmod(t + offset, BEAT) / BEAT;
  const double first = (p - 0.05) * 22;
  const double second = (p - 0.2) * 22;
  return 1 + 0.1 * (std::exp(-first * first) + 0.7 * std::exp(-second * second));
}

Inst heartBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>&,
                const std::optional<SkyDay>&) {
  if (!covers(baked, KIND_COUNT)) return EMPTY;
  auto layout = std::make_shared<Layout>();
  layout->geo = geo;
  layout->colors = rgbList({"#FF3D6E", "#FF3D6E", "#FFD6EA", "#FFE2B8"});
  layout->anchor = Anchors<KIND_COUNT>::from(baked);
  const int hearts = count(30, geo.ar);
  SeededRandom random = SeededRandom::init(12);
  std::vector<int> kinds;
  kinds.reserve(static_cast<std::size_t>(hearts));
  layout->hearts.reserve(static_cast<std::size_t>(hearts));
  for (int i = 0; i < hearts; ++i) {
    Heart heart{};
    heart.start = random.next();
    heart.phase = 2 * PI * random.next();
    heart.frequency = 0.25 + 0.25 * random.next();
    heart.color = static_cast<int>(4 * random.next());
    heart.beat = BEAT * random.next();
    layout->hearts.push_back(heart);
    kinds.push_back(i % 3);
  }

  Inst inst;
  inst.n = hearts;
  inst.kindOf = std::move(kinds);
  inst.xf = [layout](int i, double t, const Pre*) -> Float4 {
    const auto index = static_cast<std::size_t>(i);
    const Heart& heart = layout->hearts[index];
    const std::size_t kind = index % 3;
    const double s = DEPTHS[kind];
    const double h = layout->geo.h;
    const double margin = MARGIN[kind];
    const double span = h + 2 * margin;
    const double rise = heart.start * span + (18 + 30 * s) * t;
    const double cycle = std::floor(rise / span);
    const double y = h + margin - (rise - cycle * span);
    const double sway = std::sin(heart.phase + 2 * PI * heart.frequency * t);
    // Every new rise starts at a new place across the whole width.
    const double x = layout->geo.w * hash3(i, cycle, 3) + 14 * s * sway;
    const double scale = kind == 2 ? beatScale(t, heart.beat) : 1.0;
    return place(x, y, 0.15 * sway, scale, layout->anchor.ax[kind], layout->anchor.ay[kind]);
  };
  inst.col = [layout](int i, double, const Pre*) -> Float4 {
    const auto index = static_cast<std::size_t>(i);
    return rgba(layout->colors[static_cast<std::size_t>(layout->hearts[index].color)],
                0.2 + 0.65 * DEPTHS[index % 3]);
  };
  return inst;
}

const Registration entry{"heart", &heart};

}  // namespace

const Def& heart() {
  static const Def def{.kinds = heartKinds, .build = heartBuild, .field = {}, .role = {}};
  return def;
}

}  // namespace marquo::Effects
