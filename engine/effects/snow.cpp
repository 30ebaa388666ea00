// The "snow" effect: dots and four kinds of snowflakes drifting down in a slowly changing
// wind, the flakes turning and now and then glinting, over a faint blue haze drawn by the
// snow field pass (field kind 4).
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

constexpr std::size_t KIND_COUNT = 6;
constexpr double PI = std::numbers::pi;
constexpr std::int32_t SNOW_HAZE = 4;

struct Flake {
  double x0, y0;     // place at t = 0
  double swayPhase;  // φ
  double swayRate;   // ν, Hz
  double spinPhase;  // ψ
  double spin;       // signed spin, rad/s
  double scale;      // σ
  int kind;
  double glintRate;     // e: glints per second, signed by the spin; 0 when it never glints
  double glintOffset;   // o: where in its glint cycle the particle starts
  double twinkleRate;   // ρ
  double twinklePhase;  // χ
};

struct Layout {
  Geo geo;
  std::vector<Flake> flakes;
  std::vector<Double3> colors;
  Anchors<KIND_COUNT> anchor;
};

std::vector<Kind> snowKinds(const Geo&, const std::optional<SkyDay>&) {
  std::vector<Kind> kinds{dot(2.2), dot(4.2)};
  for (const auto& flake : Shapes::flakes()) kinds.push_back(shape(flake, 48, 2.2));
  return kinds;
}

// Draws one instance's numbers in their fixed order: class 0 takes 12 draws, classes 1 and 2
// take 13. Returns the class-dependent extras alongside the flake.
struct Drawn {
  Flake flake;
  double angle;   // a, spreads a flake's glint inside its share of the cycle
  bool coin;      // a class-1 dot glints when this came up
  double q;       // spreads a glinting dot's glint inside its share
  double period;  // twinkle period T
};

Drawn drawOne(SeededRandom& random, int cls, const Geo& geo) {
  Drawn d{};
  Flake& f = d.flake;
  f.x0 = random.next() * geo.w;
  f.y0 = random.next() * geo.h;
  f.swayPhase = 2 * PI * random.next();
  f.swayRate = 0.15 + 0.2 * random.next();
  f.spinPhase = 2 * PI * random.next();
  const double sign = random.next() < 0.5 ? -1.0 : 1.0;
  const double magnitude = random.next();
  f.spin = sign * (cls == 2 ? (std::floor(5 * magnitude) + 1) * 2 * PI / 54 : 0.6 * magnitude);
  f.scale = 0.8 + 0.4 * random.next();
  f.kind = cls == 2 ? 2 + static_cast<int>(4 * random.next()) : cls;
  d.angle = 2 * PI * random.next();
  d.coin = random.next() < 0.5;
  if (cls == 1) d.q = random.next();
  d.period = 2 + 2 * random.next();
  f.twinklePhase = 2 * PI * random.next();
  return d;
}

double glint(double rate, double offset, double t) {
  if (rate == 0) return 0;
  const double v = t * rate + offset;
  const double p = v - std::floor(v);
  const double tau = (rate > 0 ? p : 1 - p) / std::abs(rate);
  if (tau < 0.1) return std::sin(tau / 0.1 * PI / 2);
  if (tau < 0.5) {
    const double c = std::cos((tau - 0.1) / 0.4 * PI / 2);
    return c * c;
  }
  return 0;
}

Inst snowBuild(const Geo& geo, const Baked& baked, const std::optional<Wall>&, const std::optional<SkyDay>&) {
  if (!covers(baked, KIND_COUNT)) return EMPTY;
  auto layout = std::make_shared<Layout>();
  layout->geo = geo;
  layout->colors = rgbList({"#9FD0FF", "#D6EEFF", "#B8E2FF"});
  layout->anchor = Anchors<KIND_COUNT>::from(baked);
  const int total = count(120, geo.ar);
  SeededRandom random = SeededRandom::init(14);
  std::vector<Drawn> drawn;
  drawn.reserve(static_cast<std::size_t>(total));
  for (int i = 0; i < total; ++i) drawn.push_back(drawOne(random, i % 3, geo));

  // The glint offsets spread each group's glints evenly over its cycle, so they need the
  // group sizes, known only once everything is drawn.
  const double flakes = std::floor(total / 3.0);
  double glinting = 0;
  for (std::size_t i = 1; i < drawn.size(); i += 3) glinting += drawn[i].coin ? 1 : 0;
  double flakeIndex = 0, dotIndex = 0;
  std::vector<int> kinds;
  kinds.reserve(drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    Drawn& d = drawn[i];
    Flake& f = d.flake;
    f.glintRate = 0;
    f.glintOffset = 0;
    if (i % 3 == 2) {
      f.glintRate = f.spin > 0 ? 2.0 / 9 : -2.0 / 9;
      f.glintOffset = (flakeIndex + 0.2 + 0.6 * d.angle / (2 * PI)) / flakes;
      flakeIndex += 1;
    } else if (i % 3 == 1 && d.coin) {
      f.glintRate = 2.0 / 15;
      f.glintOffset = (dotIndex + 0.2 + 0.6 * d.q) / glinting;
      dotIndex += 1;
    }
    f.twinkleRate = f.glintRate != 0 ? 1 / d.period : 0;
    kinds.push_back(f.kind);
    layout->flakes.push_back(f);
  }

  Inst inst;
  inst.n = total;
  inst.kindOf = std::move(kinds);
  inst.xf = [layout](int i, double t, const Pre*) -> Float4 {
    const auto index = static_cast<std::size_t>(i);
    const Flake& f = layout->flakes[index];
    const double s = DEPTHS[index % 3];
    const double swayRate = 2 * PI * f.swayRate;
    // A wind whose speed s*(26 sin 0.13t + 10 sin 0.41t) swings slowly both ways, and a sway.
    const double wind = 26 * (1 - std::cos(0.13 * t)) / 0.13 + 10 * (1 - std::cos(0.41 * t)) / 0.41;
    const double sway = (std::sin(swayRate * t + f.swayPhase) - std::sin(f.swayPhase)) / swayRate;
    const double xs = layout->geo.w + 80;
    const double ys = layout->geo.h + 60;
    double x = f.x0 + 40 + s * wind + 14 * s * sway;
    x = x - std::floor(x / xs) * xs - 40;
    double y = f.y0 + 30 + t * (34 * s + 14);
    y = y - std::floor(y / ys) * ys - 30;
    const auto kind = static_cast<std::size_t>(f.kind);
    const double angle = kind >= 2 ? f.spinPhase + t * f.spin : 0.0;
    return place(x, y, angle, f.scale, layout->anchor.ax[kind], layout->anchor.ay[kind]);
  };
  inst.col = [layout](int i, double t, const Pre*) -> Float4 {
    const auto index = static_cast<std::size_t>(i);
    const Flake& f = layout->flakes[index];
    const double s = DEPTHS[index % 3];
    const Double3& base = layout->colors[index % 3];
    const double c =
        f.twinkleRate != 0 ? 0.5 + 0.5 * std::sin(2 * PI * f.twinkleRate * t + f.twinklePhase) : 1.0;
    const double alpha = f.kind < 2 ? (0.3 + 0.65 * s) * (1 - 0.25 * (1 - c)) : 0.5 + 0.35 * c;
    // A glint whitens the particle and makes it opaque for half a second.
    const double g = glint(f.glintRate, f.glintOffset, t);
    return rgba({base[0] + (1 - base[0]) * g, base[1] + (1 - base[1]) * g, base[2] + (1 - base[2]) * g},
                alpha + (1 - alpha) * g);
  };
  return inst;
}

FieldUniforms snowField(const Geo& geo, double t, const std::optional<Wall>&, const std::optional<SkyDay>&) {
  static const Double3 haze = rgb("#2A7CFF");
  FieldUniforms u;
  u.kind = SNOW_HAZE;
  u.size = {static_cast<float>(geo.w), static_cast<float>(geo.h)};
  u.v0 = {0.7f, 0.f, 0.f, 0.f};
  // The haze breathes between 0.09 and 0.17 with a period of about 21 s.
  u.c0 = rgba(haze, 0.13 + 0.04 * std::sin(0.3 * t));
  return u;
}

const Registration entry{"snow", &snow};

}  // namespace

const Def& snow() {
  static const Def def{.kinds = snowKinds, .build = snowBuild, .field = snowField, .role = {}};
  return def;
}

}  // namespace marquo::Effects
