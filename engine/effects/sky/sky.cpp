// The "sky" effect: a day-and-night sky behind the text, with the sun and its glow on a day
// arc and the moon by its phase on a night arc (both bending around the text), stars that come
// out one by one at dusk, drifting clouds lit from below at sunset, an aeroplane with its
// contrail, shooting stars, and the sky gradient of its field. When the sign has a weather
// plan and the sky draws a weather layer, the layer's instances are drawn over the scene and
// the scene dims what the weather hides.
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/effects/effects.h"
#include "engine/effects/particles.h"
#include "engine/effects/sky/sky_clock.h"
#include "engine/effects/sky/sky_colors.h"
#include "engine/effects/sky/sky_field.h"
#include "engine/effects/sky/sky_keep_out.h"
#include "engine/effects/sky/sky_layout.h"
#include "engine/effects/sky/sky_shapes.h"
#include "engine/effects/sky/sky_weather.h"
#include "engine/effects/sprites.h"

namespace marquo::Effects {
namespace {

constexpr double PI = std::numbers::pi;
// The shooting star's tail points back along its path of (-380, +150) px.
constexpr double SHOOTER_ANGLE = -0.3759609538713056;
// The weather layer's LED dot, the stars' sprite under a weather plan, and its radius.
constexpr int LED_DOT = SKY_KINDS + Weather::LAYER_KINDS - 1;
constexpr double LED_DOT_RADIUS = 16;
constexpr RowExtent CLOUD_ROW{-18, 18};

// The layer that draws the canvas's weather plan: none without a plan.
const Weather::Layer* weatherFor(const Geo& geo, const Weather::Layer* layer) {
  return geo.wx ? layer : nullptr;
}

std::vector<Kind> skyKinds(const Geo& geo, const std::optional<SkyDay>& day, const Weather::Layer* weather) {
  const double c = geo.plane > 1 ? 0.6 * geo.plane : 1;
  std::vector<Kind> kinds{
      dot(30),
      glow(84),
      moonKind(day ? day->moon : 0.3, day ? day->right : true, 24),
      dot(1.8),
      cloud(86, 30, CloudPart::body),
      cloud(62, 23, CloudPart::body),
      cloud(86, 30, CloudPart::belly),
      cloud(62, 23, CloudPart::belly),
      plane(30 * geo.plane),
      comet(3 * c, 120 * c),
      comet(3.5, 140),
  };
  if (const Weather::Layer* layer = weatherFor(geo, weather)) {
    for (Kind& kind : layer->kinds()) kinds.push_back(std::move(kind));
  }
  return kinds;
}

double smooth(double a, double b, double x) {
  return smoothstep01((x - a) / (b - a));
}

// Everything the instance program reads, fixed when it is built.
struct Scene {
  SkyClock clock;
  SkyLayout layout;
  Geo geo;
  std::vector<double> ax, ay;
  bool hidden[3] = {false, false, false};  // glow, sun, moon
  // Present exactly when the weather layer draws the sign's plan.
  std::optional<WeatherPlan> plan;
  std::optional<Weather::Built> weather;
  std::function<Double2(const Geo&, double, double)> snap;  // the layer's lattice, with `weather`
  int wStart = 0, wEnd = 0;

  Float4 at(int kind, double x, double y, double angle, double scale) const {
    const auto k = static_cast<std::size_t>(kind);
    return place(x, y, angle, scale, ax[k], ay[k]);
  }

  // The second contrail and plane over the weather take the place and colour of the first.
  int slot(int i) const {
    if (weather && i == wEnd) return layout.contrail();
    if (weather && i == wEnd + 1) return layout.plane();
    return i;
  }

  double cloudX(int c, double t) const {
    const SkyCloud& cloud = layout.clouds[static_cast<std::size_t>(c)];
    const double span = geo.w + 200;
    const double x = cloud.x0 + cloud.speed * t;
    return x - std::floor(x / span) * span - 100;
  }

  double cloudRowY(int c) const {
    return cloudRow(keepOutOf(geo), layout.clouds[static_cast<std::size_t>(c)].y, c, geo.h, CLOUD_ROW);
  }

  double planeX(const SkyClock::Flight& fl) const {
    return fl.dir > 0 ? (geo.w + 80) * fl.p - 40 : geo.w + 40 - (geo.w + 80) * fl.p;
  }

  Float4 xf(int j, double t) const;
  Double3 rgbOf(int j, double t, const std::array<double, 4>& light, double& alpha) const;
  double starAlpha(int q, double t, double night) const;
  double shown(int i, double t) const;
};

Float4 Scene::xf(int j, double t) const {
  if (j <= 2) {
    if (hidden[j]) return HIDE;
    const auto which = j == 2 ? SkyClock::Body::Moon : SkyClock::Body::Sun;
    const double f = clock.frac(which, clock.tod(t));
    if (!(f > 0 && f < 1) || SkyClock::horizon(f) == 0) return HIDE;
    const SkyClock::Point p = clock.path(f);
    // The sun and its glow swell toward the horizon.
    const double scale = j == 2 ? 1 : 1 + 0.55 * SkyClock::fade(p.elev);
    return at(j == 0 ? GLOW : j == 1 ? SUN : MOON, p.x, p.y, 0, scale);
  }
  if (j < layout.firstCloud()) {
    const SkyStar& star = layout.stars[static_cast<std::size_t>(j - 3)];
    if (!weather) return at(STAR, star.x, star.y, 0, 1);
    const Double2 p = snap(geo, star.x, star.y);
    return at(LED_DOT, p[0], p[1], 0, geo.grid[0] * 0.5 / LED_DOT_RADIUS);
  }
  if (j < layout.firstBelly()) {
    const int c = j - layout.firstCloud();
    return at(layout.clouds[static_cast<std::size_t>(c)].kind, cloudX(c, t), cloudRowY(c), 0, 1);
  }
  if (j < layout.contrail()) {
    const int c = j - layout.firstBelly();
    return at(layout.clouds[static_cast<std::size_t>(c)].kind + 2, cloudX(c, t), cloudRowY(c), 0, 1);
  }
  if (j == layout.contrail() || j == layout.plane()) {
    const SkyClock::Flight fl = clock.flight(t);
    if (!fl.flies) return HIDE;
    const double x = planeX(fl);
    if (j == layout.plane()) return at(PLANE, x, fl.alt, fl.dir > 0 ? 0 : PI, 1);
    // The contrail streams out behind the plane's tail.
    return at(CONTRAIL, x - 15 * fl.dir * geo.plane, fl.alt, fl.dir > 0 ? PI : 0, 1);
  }
  const SkyClock::Shooter sh = clock.shooter(t);
  if (!sh.on) return HIDE;
  return at(SHOOTER, geo.w * (0.35 + 0.6 * sh.a) - 380 * sh.p, geo.h * (0.02 + 0.3 * sh.b) + 150 * sh.p,
            SHOOTER_ANGLE, 1);
}

double Scene::starAlpha(int q, double t, double night) const {
  const SkyStar& star = layout.stars[static_cast<std::size_t>(q)];
  const double g = smooth(star.late, star.late + 0.06, night);
  if (!weather) {
    const double tw = std::sin(2 * PI * star.size * t + star.phase);
    return std::min(1.0, (4.0 / 3) * star.bright * g * (0.5 * (0.55 + 0.45 * tw) + 0.35));
  }
  const double ml = clock.moonlight(t);
  // 0.2 to 0.667 twinkles a second; moonlight calms the twinkle and hides the dimmer stars.
  const double tw = std::sin(2 * PI * (0.2 + 0.467 * (star.size - 0.15) / 0.3) * t + star.phase);
  const double a = 0.6 + 0.22 * (1 - ml);
  const double tf = (1 - a) + a * (0.5 + 0.5 * tw);
  const double vis = smoothstep01((((star.bright - 0.45) / 0.55) - 0.6 * ml) / 0.15);
  // Now and then one star flares up for 1.2 s.
  double flare = 1;
  const double c8 = std::floor(t / 8);
  const double u = (t - 8 * c8 - 6.8 * hash3(c8, 43, 1)) / 1.2;
  if (u >= 0 && u <= 1 && q == static_cast<int>(layout.n() * hash3(c8, 43, 2)) && hash3(c8, 43, 3) < 0.8) {
    const double s = std::sin(PI * u);
    flare = 1 + s * s;
  }
  return std::min(1.0, 0.6 * (1.1 + 0.2 * (1 - ml)) * star.bright * g * vis * flare * tf);
}

Double3 Scene::rgbOf(int j, double t, const std::array<double, 4>& light, double& alpha) const {
  const SkyPalette& colors = skyPalette();
  const double s = clock.tod(t);
  const double dayLight = light[0], dusk = light[1], night = light[2];
  if (j <= 1) {
    const double f = clock.frac(SkyClock::Body::Glow, s);
    const SkyClock::Point p = clock.path(f);
    const double e = SkyClock::fade(p.elev);
    if (j == 1) {
      alpha = SkyClock::horizon(f);
      return mix3(mix3(colors.sunHigh, colors.sunDusk, dusk), colors.sunLow, e);
    }
    // Thin cloud in front of the sun spreads its glow; thick cloud swallows it.
    double factor = 1;
    if (weather) {
      const double sh = weather->shade(p.x, p.y, t);
      const double clear = plan->weights(t)[0];
      factor = 1 + (1 - clear) * (2.2 * sh * (1 - sh) + 0.5 - 0.6 * sh);
    }
    alpha = 0.3 * (1 + 0.6 * e) * factor * SkyClock::horizon(f);
    return mix3(colors.glowHigh, colors.glowLow, e);
  }
  if (j == 2) {
    alpha = 0.95 * SkyClock::horizon(clock.frac(SkyClock::Body::Moon, s));
    return colors.moon;
  }
  if (j < layout.firstCloud()) {
    const int q = j - 3;
    alpha = starAlpha(q, t, night);
    return colors.starTints[static_cast<std::size_t>(layout.stars[static_cast<std::size_t>(q)].tint)];
  }
  if (j < layout.firstBelly()) {
    alpha = 0.92 * std::max(dayLight, smooth(0.35, 0.8, dusk));
    return mix3({1, 1, 1}, colors.cloudDusk, dusk);
  }
  if (j < layout.contrail()) {
    const SkyCloud& cloud = layout.clouds[static_cast<std::size_t>(j - layout.firstBelly())];
    alpha = 0.9 * 0.92 * smooth(0.2, 0.7, dusk);
    return mix3(colors.bellyLow, colors.bellyHigh, cloud.y < geo.h / 2 ? 0.7 : 0.2);
  }
  if (j == layout.contrail() || j == layout.plane()) {
    alpha = clock.flight(t).flies ? dayLight * (j == layout.plane() ? 0.9 : 0.45) : 0;
    return {1, 1, 1};
  }
  const SkyClock::Shooter sh = clock.shooter(t);
  alpha = sh.on ? night * std::sin(PI * sh.p) : 0;
  return {1, 1, 1};
}

// How much of instance i the weather lets through at t (1 without a plan).
double Scene::shown(int i, double t) const {
  if (!weather) return 1;
  const std::array<double, 8> w = plan->weights(t);
  if (w[0] + w[1] > 0.999) return 1;
  if (i <= 2) {
    const double dayLight = clock.light(clock.tod(t))[0];
    return 1 - (0.15 * w[2] + 1.0 * w[3] + (0.35 * dayLight + 0.15) * w[4]);
  }
  // In cloudy weather a quarter of the plane slots still show a plane, below or above the
  // weather by the slot's coin.
  const bool cloudyPlane = hash3(std::floor(t / 90), 7, 2) < 0.25;
  if (i == layout.contrail() || i == layout.plane()) {
    return w[0] + w[1] + (cloudyPlane && !SkyClock::coin(t) ? w[2] : 0);
  }
  if (i < wEnd) return w[0] + w[1];
  return cloudyPlane && SkyClock::coin(t) ? w[2] : 0;
}

Inst skyBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>& wall,
              const std::optional<SkyDay>& day, const Weather::Layer* weather) {
  const Weather::Layer* layer = weatherFor(geo, weather);
  const auto kindCount = static_cast<std::size_t>(SKY_KINDS + (layer ? Weather::LAYER_KINDS : 0));
  if (!covers(baked, kindCount)) return EMPTY;

  auto scene =
      std::make_shared<Scene>(Scene{.clock = SkyClock(geo, wall, day),
                                    .layout = SkyLayout::make(geo),
                                    .geo = geo,
                                    .ax = {baked.ax.begin(), baked.ax.begin() + static_cast<long>(kindCount)},
                                    .ay = {baked.ay.begin(), baked.ay.begin() + static_cast<long>(kindCount)},
                                    .hidden = {false, false, false},
                                    .plan = std::nullopt,
                                    .weather = std::nullopt,
                                    .snap = {},
                                    .wStart = 0,
                                    .wEnd = 0});
  const SkyClock& clock = scene->clock;
  scene->hidden[0] = scene->hidden[1] = clock.polar() < 0;
  scene->hidden[2] = clock.moon() == 0 || clock.polar() > 0;

  const SkyLayout& layout = scene->layout;
  std::vector<int> kinds{GLOW, SUN, MOON};
  kinds.reserve(static_cast<std::size_t>(layout.own() + 2));
  for (int q = 0; q < layout.n(); ++q) kinds.push_back(layer ? LED_DOT : STAR);
  for (const SkyCloud& cloud : layout.clouds) kinds.push_back(cloud.kind);
  for (const SkyCloud& cloud : layout.clouds) kinds.push_back(cloud.kind + 2);
  kinds.insert(kinds.end(), {CONTRAIL, PLANE, SHOOTER});
  scene->wStart = scene->wEnd = static_cast<int>(kinds.size());

  if (layer) {
    // The layer keeps these functions; they read the scene's clock, which lives as long as the
    // instance program that owns both.
    const SkyClock* sky = &scene->clock;
    Weather::SkyInputs inputs{
        .light =
            [sky](double t) {
              const auto l = sky->light(sky->tod(t));
              return Weather::Light{l[0], l[1], l[2]};
            },
        .body = [sky](double t) { return sky->body(t); },
        .sunX = [sky](double t) { return sky->sunX(t); },
        .moon = day ? day->moon : 0.3,
    };
    scene->plan = geo.wx;
    scene->weather = layer->build(geo, baked, SKY_KINDS, *geo.wx, inputs);
    scene->snap = layer->snap;
    kinds.insert(kinds.end(), scene->weather->kindOf.begin(), scene->weather->kindOf.end());
    scene->wEnd = static_cast<int>(kinds.size());
    kinds.insert(kinds.end(), {CONTRAIL, PLANE});
  }

  Inst inst;
  inst.n = static_cast<int>(kinds.size());
  inst.kindOf = std::move(kinds);
  inst.xf = [scene](int i, double t, const Pre*) -> Float4 {
    const Scene& s = *scene;
    if (s.weather && i >= s.wStart && i < s.wEnd) return s.weather->xf(i - s.wStart, t);
    return s.xf(s.slot(i), t);
  };
  inst.col = [scene](int i, double t, const Pre*) -> Float4 {
    const Scene& s = *scene;
    if (s.weather && i >= s.wStart && i < s.wEnd) return s.weather->col(i - s.wStart, t);
    double alpha = 0;
    const Double3 rgb = s.rgbOf(s.slot(i), t, s.clock.light(s.clock.tod(t)), alpha);
    return rgba(rgb, alpha * s.shown(i, t));
  };
  return inst;
}

const Registration entry{"sky", &sky};

}  // namespace

Def skyWith(const Weather::Layer* weather) {
  return Def{
      .kinds = [weather](const Geo& geo,
                         const std::optional<SkyDay>& day) { return skyKinds(geo, day, weather); },
      .build = [weather](
                   const Geo& geo, const Baked& baked, const std::optional<Wall>& wall,
                   const std::optional<SkyDay>& day) { return skyBuild(geo, baked, wall, day, weather); },
      .field = [weather](const Geo& geo, double t, const std::optional<Wall>& wall,
                         const std::optional<SkyDay>& day) { return skyField(geo, t, wall, day, weather); },
      // The sun (instance 1) and the moon (instance 2) are the scene's bodies; the sun's light
      // falls on the board.
      .role = Role::sky(
          {{.instance = 1, .radius = 30, .sun = true}, {.instance = 2, .radius = 24, .sun = false}})};
}

const Def& sky() {
  static const Def def = skyWith(&Weather::layer());
  return def;
}

}  // namespace marquo::Effects
