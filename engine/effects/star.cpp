// The "star" effect: twinkling dots and star shapes drifting slowly to the lower left at three
// depths, crossed every 5.2 seconds by a shooting star.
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

constexpr std::size_t KIND_COUNT = 4;
constexpr double PI = std::numbers::pi;
// The shooting star's first run begins at 2 s, then one every 5.2 s, each lasting 0.9 s.
constexpr double SHOOT_START = 2;
constexpr double SHOOT_EVERY = 5.2;
constexpr double SHOOT_RUN = 0.9;

struct Star {
  double x0, y0;  // place at t = 0
  double phase;   // twinkle phase
  double speed;   // twinkle speed
  double spin;    // spin phase of the star shapes
  int color;      // index into the star colours
};

struct Layout {
  Geo geo;
  std::vector<Star> stars;
  std::vector<Double3> colors;
  Anchors<KIND_COUNT> anchor;
};

std::vector<Kind> starKinds(const Geo&, const std::optional<SkyDay>&) {
  return {dot(2.2), shape(Shapes::star(), 20, 0), shape(Shapes::star(), 34, 0),
          comet(4, std::hypot(150.0, 60.0))};
}

Float4 shootingXf(const Layout& layout, double t) {
  const double u = t - SHOOT_START;
  if (u < 0) return HIDE;
  const double k = std::floor(u / SHOOT_EVERY);
  const double q = u - SHOOT_EVERY * k;
  if (q > SHOOT_RUN) return HIDE;
  const double l = q / SHOOT_RUN;
  const double w = layout.geo.w, h = layout.geo.h;
  const double x0 = 0.4 * w + 0.65 * w * hash3(k, 1, 0);
  const double y0 = -10 + (0.3 * h + 10) * hash3(k, 2, 0);
  // The tail runs along the comet's +x axis, so turning it back up and to the right makes it
  // trail the head as it falls to the lower left.
  return place(x0 - 420 * l, y0 + 170 * l, -std::atan(60.0 / 150.0), 1, layout.anchor.ax[3],
               layout.anchor.ay[3]);
}

Float4 shootingCol(double t) {
  const double u = t - SHOOT_START;
  if (u < 0) return {1.f, 1.f, 1.f, 0.f};
  const double q = u - SHOOT_EVERY * std::floor(u / SHOOT_EVERY);
  if (q > SHOOT_RUN) return {1.f, 1.f, 1.f, 0.f};
  return {1.f, 1.f, 1.f, static_cast<float>(std::sin(PI * q / SHOOT_RUN))};
}

Inst starBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>&, const std::optional<SkyDay>&) {
  if (!covers(baked, KIND_COUNT)) return EMPTY;
  auto layout = std::make_shared<Layout>();
  layout->geo = geo;
  layout->colors = rgbList({"#F7BA00", "#FFE7A3", "#FFFFFF", "#FFD60A"});
  layout->anchor = Anchors<KIND_COUNT>::from(baked);
  const int stars = count(90, geo.ar);
  SeededRandom random = SeededRandom::init(11);
  std::vector<int> kinds;
  kinds.reserve(static_cast<std::size_t>(stars) + 1);
  layout->stars.reserve(static_cast<std::size_t>(stars));
  for (int i = 0; i < stars; ++i) {
    Star star{};
    star.x0 = random.next() * geo.w;
    star.y0 = random.next() * geo.h;
    star.phase = 2 * PI * random.next();
    star.speed = 0.4 + 0.7 * random.next();
    star.spin = 2 * PI * random.next();
    star.color = static_cast<int>(4 * random.next());
    layout->stars.push_back(star);
    kinds.push_back(i % 3);
  }
  kinds.push_back(3);

  Inst inst;
  inst.n = stars + 1;
  inst.kindOf = std::move(kinds);
  inst.xf = [layout](int i, double t, const Pre*) -> Float4 {
    const auto index = static_cast<std::size_t>(i);
    if (index >= layout->stars.size()) return shootingXf(*layout, t);
    const Star& star = layout->stars[index];
    const double s = DEPTHS[index % 3];
    const std::size_t kind = index % 3;
    const double x = wrap(star.x0 - 7 * s * t, 20, layout->geo.w + 40);
    const double y = wrap(star.y0 + 2.5 * s * t, 20, layout->geo.h + 40);
    if (kind == 0) return place(x, y, layout->anchor.ax[0], layout->anchor.ay[0]);
    return place(x, y, 0.15 * t + star.spin, 1, layout->anchor.ax[kind], layout->anchor.ay[kind]);
  };
  inst.col = [layout](int i, double t, const Pre*) -> Float4 {
    const auto index = static_cast<std::size_t>(i);
    if (index >= layout->stars.size()) return shootingCol(t);
    const Star& star = layout->stars[index];
    const double s = DEPTHS[index % 3];
    const double b = 0.5 + 0.5 * std::sin(PI * star.speed * t + star.phase);
    return rgba(layout->colors[static_cast<std::size_t>(star.color)],
                (0.75 * s + 0.25) * (0.45 + 0.55 * b * b));
  };
  return inst;
}

const Registration entry{"star", &star};

}  // namespace

const Def& star() {
  static const Def def{.kinds = starKinds, .build = starBuild, .field = {}, .role = {}};
  return def;
}

}  // namespace marquo::Effects
