// The sky scene: its sprites, its seeded layout and instance order, and what its instances do
// over time (sun and moon on their arcs, plane and shooting-star slots, weather dimming).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/content/colors.h"
#include "engine/effects/sky/sky_colors.h"
#include "engine/effects/sky/sky_layout.h"
#include "engine/effects/sky/sky_shapes.h"
#include "engine/effects/sky/sky_weather.h"
#include "engine/effects/sprites.h"
#include "platform/draw/recording_canvas.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using draw::RecordingCanvas;
using Op = RecordingCanvas::Op;
using testing::canvas;
using testing::draws;
using testing::placed;
constexpr double PI = std::numbers::pi;

// The sky of `sky` (the catalogue's unless given) built on a canvas.
testing::Built buildSky(const Geo& geo, const std::optional<Wall>& wall = std::nullopt,
                        const std::optional<SkyDay>& day = std::nullopt, const Def& sky = Effects::sky()) {
  testing::Built built;
  built.kinds = sky.kinds(geo, day);
  built.baked = testing::bakedFor(built.kinds);
  built.inst = sky.build(geo, built.baked, wall, day);
  return built;
}

double S(double u) {
  const double c = std::clamp(u, 0.0, 1.0);
  return c * c * (3 - 2 * c);
}

double alphaOf(const testing::Built& built, int i, double t) {
  return static_cast<double>(built.inst.col(i, t, nullptr)[3]);
}

TEST(SkyScene, KindsHaveTheirBoxesAndThePlaneScalesWithTheSign) {
  struct Case {
    double plane, length, trailWidth, trailLength;
  };
  for (const Case c : {Case{1, 30, 3, 120}, Case{2.2, 66, 3.96, 158.4}}) {
    SCOPED_TRACE(c.plane);
    Geo geo = canvas(800, 500);
    geo.plane = c.plane;
    const auto kinds = Effects::sky().kinds(geo, std::nullopt);
    ASSERT_EQ(kinds.size(), 11u);
    const std::array<std::array<double, 4>, 11> boxes{
        {{-30, -30, 30, 30},
         {-84, -84, 84, 84},
         {-24, -24, 24, 24},
         {-1.8, -1.8, 1.8, 1.8},
         {-43, -15, 43, 15},
         {-31, -11.5, 31, 11.5},
         {-43, -15, 43, 15},
         {-31, -11.5, 31, 11.5},
         {-0.5 * c.length, -0.32 * c.length, 0.5 * c.length, 0.32 * c.length},
         {0, -c.trailWidth / 2, c.trailLength, c.trailWidth / 2},
         {0, -1.75, 140, 1.75}}};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(kinds[k].l, boxes[k][0], 1e-9);
      EXPECT_NEAR(kinds[k].t, boxes[k][1], 1e-9);
      EXPECT_NEAR(kinds[k].r, boxes[k][2], 1e-9);
      EXPECT_NEAR(kinds[k].b, boxes[k][3], 1e-9);
      EXPECT_EQ(kinds[k].soft, k == 1 || k == 9 || k == 10);
      EXPECT_EQ(kinds[k].sharp, 1.0);
    }
  }
}

TEST(SkyScene, MoonIsDrawnByItsPhaseOnItsLitSide) {
  {
    // Without day facts: a crescent lit 0.3 on the right, its terminator 0.4 r right of centre.
    RecordingCanvas recording;
    Effects::sky().kinds(canvas(800, 500), std::nullopt)[2].draw(recording);
    const auto fills = recording.calls(Op::Fill);
    ASSERT_EQ(fills.size(), 1u);
    const auto& e = fills[0].path.elements();
    ASSERT_EQ(e.size(), 1u + 48 + 49 + 1);
    EXPECT_EQ(e[0].points[0], (draw::Point{0, -24}));
    EXPECT_NEAR(e[24].points[0].x, 24, 1e-12);                 // the lit limb's middle
    EXPECT_NEAR(e[1 + 48 + 24].points[0].x, 0.4 * 24, 1e-12);  // the terminator's middle
    EXPECT_NEAR(e[1 + 48 + 24].points[0].y, 0, 1e-12);
    const auto box = fills[0].path.bounds();
    EXPECT_NEAR(box->minX(), 0, 1e-9);
    EXPECT_NEAR(box->maxX(), 24, 1e-9);
  }
  {
    // Waning and full: the disc on the left reaches -r; the full disc's terminator is the far limb.
    RecordingCanvas recording;
    Effects::moonKind(1, false, 24).draw(recording);
    const auto box = recording.calls(Op::Fill)[0].path.bounds();
    EXPECT_NEAR(box->minX(), -24, 1e-9);
    EXPECT_NEAR(box->maxX(), 24, 1e-9);
  }
  {
    SkyDay day;
    day.moon = 0;
    RecordingCanvas recording;
    Effects::sky().kinds(canvas(800, 500), day)[2].draw(recording);
    EXPECT_TRUE(recording.calls().empty());
  }
}

TEST(SkyScene, CloudsAreShadedPartsAndBelliesTheirFlatLowerHalf) {
  RecordingCanvas body;
  Effects::cloud(86, 30, Effects::CloudPart::body).draw(body);
  const auto gradients = body.calls(Op::LinearGradient);
  ASSERT_EQ(gradients.size(), 4u);
  EXPECT_TRUE(body.calls(Op::Fill).empty());
  // The big puff: radius 0.42h around (0.05w, -0.08h); white at its top to 0.8 grey at its bottom.
  EXPECT_NEAR(gradients[2].start.y, -0.08 * 30 - 0.42 * 30, 1e-9);
  EXPECT_NEAR(gradients[2].end.y, -0.08 * 30 + 0.42 * 30, 1e-9);
  EXPECT_EQ(gradients[2].gradient.stops[1].color, (draw::Color{0.8, 0.8, 0.8, 1}));
  EXPECT_EQ(gradients[2].gradient.extend, draw::Extend::None);

  RecordingCanvas belly;
  Effects::cloud(62, 23, Effects::CloudPart::belly).draw(belly);
  const auto clips = belly.calls(Op::Clip);
  ASSERT_EQ(clips.size(), 1u);
  const auto clip = clips[0].path.bounds();
  EXPECT_NEAR(clip->minY(), 0.02 * 23, 1e-9);
  EXPECT_NEAR(clip->maxY(), 0.52 * 23, 1e-9);
  EXPECT_EQ(belly.calls(Op::Fill).size(), 4u);
  EXPECT_EQ(belly.calls(Op::Save).size(), belly.calls(Op::Restore).size());
}

TEST(SkyScene, LayoutAtTimeZeroFollowsTheSeededDrawsInOrder) {
  const double w = 800, h = 500;
  const Geo geo = canvas(w, h);  // ar 1.3136: round(91.95) = 92 stars, round(3.94) = 4 clouds
  const auto built = buildSky(geo);
  const int n = 92, d = 4;
  ASSERT_EQ(built.inst.n, n + 2 * d + 6);
  const auto r = draws(13, 7 * n + 2 * d);

  // Instance kinds: glow, sun, moon, stars, clouds alternating big and small, their bellies,
  // contrail, plane, shooting star.
  const std::vector<int>& kinds = *built.inst.kindOf;
  EXPECT_EQ(kinds[0], 1);
  EXPECT_EQ(kinds[1], 0);
  EXPECT_EQ(kinds[2], 2);
  for (int q = 0; q < n; ++q) EXPECT_EQ(kinds[static_cast<std::size_t>(3 + q)], 3);
  for (int c = 0; c < d; ++c) {
    EXPECT_EQ(kinds[static_cast<std::size_t>(n + 3 + c)], 4 + c % 2);
    EXPECT_EQ(kinds[static_cast<std::size_t>(n + d + 3 + c)], 6 + c % 2);
  }
  EXPECT_EQ(kinds[n + 2 * d + 3], 9);
  EXPECT_EQ(kinds[n + 2 * d + 4], 8);
  EXPECT_EQ(kinds[n + 2 * d + 5], 10);

  // Without day facts or a wall clock t = 0 is local noon: the sun and its glow stand at the
  // top of the arc, full size, and the moon is below the horizon.
  for (int i : {0, 1}) {
    const auto p = placed(built, i, 0);
    EXPECT_NEAR(p.x, 0.5 * w, 1e-3);
    EXPECT_NEAR(p.y, 0.1 * h, 1e-3);
    EXPECT_NEAR(p.scale, 1, 1e-6);
  }
  EXPECT_EQ(built.inst.xf(2, 0, nullptr), HIDE);
  EXPECT_NEAR(alphaOf(built, 1, 0), 1, 1e-6);
  EXPECT_NEAR(alphaOf(built, 0, 0), 0.3, 1e-6);
  EXPECT_EQ(alphaOf(built, 2, 0), 0);

  for (int q : {0, 1, n - 1}) {
    SCOPED_TRACE(q);
    const std::size_t o = static_cast<std::size_t>(7 * q);
    const auto p = placed(built, 3 + q, 0);
    EXPECT_NEAR(p.x, r[o] * w, 1e-3);
    EXPECT_NEAR(p.y, r[o + 1] * h * 0.92, 1e-3);
    const Float4 col = built.inst.col(3 + q, 0, nullptr);
    const auto tint =
        Colors::rgb(std::array{"#FFFFFF", "#FFE7A3", "#CFEFFF"}[static_cast<std::size_t>(r[o + 4] * 3)]);
    EXPECT_EQ(col[0], tint[0]);
    EXPECT_EQ(col[2], tint[2]);
    EXPECT_EQ(col[3], 0.f);  // no star by day
  }
  const std::array<double, 4> rows{0.1, 0.83, 0.2, 0.9};
  for (int c = 0; c < d; ++c) {
    SCOPED_TRACE(c);
    const double x0 = r[static_cast<std::size_t>(7 * n + 2 * c)] * (w + 200);
    const double speed = 4 + 4 * r[static_cast<std::size_t>(7 * n + 2 * c + 1)];
    for (int i : {n + 3 + c, n + d + 3 + c}) {
      const auto p = placed(built, i, 0);
      EXPECT_NEAR(p.x, x0 - 100, 1e-3);
      EXPECT_NEAR(p.y, rows[static_cast<std::size_t>(c)] * h, 1e-3);
    }
    // Drifting right and wrapping 100 px beyond either edge.
    const double t = (w + 200 - x0) / speed + 1;
    EXPECT_NEAR(placed(built, n + 3 + c, t).x, speed - 100, 1e-2);
    EXPECT_NEAR(alphaOf(built, n + 3 + c, 0), 0.92, 1e-6);  // white clouds by day
    EXPECT_EQ(alphaOf(built, n + d + 3 + c, 0), 0);         // unlit bellies
  }
}

TEST(SkyScene, CountsFollowTheCanvasArea) {
  struct Case {
    double ar;
    int stars, clouds;
  };
  for (const Case c : {Case{0.6, 42, 2}, Case{3, 210, 5}, Case{1, 70, 3}}) {
    SCOPED_TRACE(c.ar);
    Geo geo = canvas(800, 500);
    geo.ar = c.ar;
    const auto layout = Effects::SkyLayout::make(geo);
    EXPECT_EQ(layout.n(), c.stars);
    EXPECT_EQ(layout.d(), c.clouds);
  }
}

TEST(SkyScene, PlaneCrossesInItsNinetySecondSlots) {
  const double w = 800, h = 500;
  const Geo geo = canvas(w, h);
  const auto built = buildSky(geo);
  const int contrail = built.inst.n - 3, plane = built.inst.n - 2;
  int flown = 0, idle = 0;
  for (int c = 0; c < 12; ++c) {
    SCOPED_TRACE(c);
    const double start = 74 * hash3(c, 7, 1);
    const double t = 90 * c + start + 8;  // halfway across
    if (hash3(c, 7, 2) >= 0.75) {
      ++idle;
      for (double u = 0; u < 90; u += 0.5) EXPECT_EQ(built.inst.xf(plane, 90 * c + u, nullptr), HIDE);
      continue;
    }
    ++flown;
    const double dir = hash3(c, 7, 4) < 0.5 ? 1 : -1;
    const double alt = (0.06 + 0.1 * hash3(c, 7, 3)) * h;
    const auto p = placed(built, plane, t);
    EXPECT_NEAR(p.x, w / 2, 1e-3);
    EXPECT_NEAR(p.y, alt, 1e-3);
    EXPECT_NEAR(std::abs(p.angle), dir > 0 ? 0 : PI, 1e-6);
    const auto trail = placed(built, contrail, t);
    EXPECT_NEAR(trail.x, w / 2 - 15 * dir, 1e-3);
    EXPECT_NEAR(std::abs(trail.angle), dir > 0 ? PI : 0, 1e-6);
    EXPECT_NEAR(alphaOf(built, plane, t), 0.9, 1e-6);  // noon
    EXPECT_NEAR(alphaOf(built, contrail, t), 0.45, 1e-6);
    // Edge to edge with 40 px to spare in 16 s.
    EXPECT_NEAR(placed(built, plane, 90 * c + start).x, dir > 0 ? -40 : w + 40, 1e-3);
    EXPECT_EQ(built.inst.xf(plane, 90 * c + start + 16.01, nullptr), HIDE);
    EXPECT_EQ(alphaOf(built, plane, 90 * c + start + 16.01), 0);
  }
  EXPECT_GT(flown, 0);
  EXPECT_GT(idle, 0);

  // In the desktop picture the first slot flies from 6 s to 22 s whatever its hash.
  Geo desk = geo;
  desk.plane = 2.2;
  const auto picture = buildSky(desk);
  EXPECT_EQ(picture.inst.xf(plane, 5.9, nullptr), HIDE);
  EXPECT_NE(picture.inst.xf(plane, 6.1, nullptr), HIDE);
  EXPECT_NE(picture.inst.xf(plane, 21.9, nullptr), HIDE);
  EXPECT_EQ(picture.inst.xf(plane, 22.1, nullptr), HIDE);
  const double dir = hash3(0, 7, 4) < 0.5 ? 1 : -1;
  EXPECT_NEAR(placed(picture, contrail, 14).x, placed(picture, plane, 14).x - 15 * dir * 2.2, 1e-3);
}

TEST(SkyScene, ShootingStarsStreakAtNightInTheirThirtySecondSlots) {
  const double w = 800, h = 500;
  const Geo geo = canvas(w, h);
  const Wall midnight{.wall0 = 0, .run = 1};  // t seconds after local midnight
  const auto built = buildSky(geo, midnight);
  const auto noon = buildSky(geo);
  const int shooter = built.inst.n - 1;
  int seen = 0;
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const double start = 30 * k + 28.9 * hash3(k, 9, 1);
    const double t = start + 0.55;  // halfway along the 1.1 s streak
    if (hash3(k, 9, 2) >= 0.6) {
      EXPECT_EQ(built.inst.xf(shooter, t, nullptr), HIDE);
      continue;
    }
    ++seen;
    const auto p = placed(built, shooter, t);
    EXPECT_NEAR(p.x, w * (0.35 + 0.6 * hash3(k, 9, 3)) - 190, 1e-3);
    EXPECT_NEAR(p.y, h * (0.02 + 0.3 * hash3(k, 9, 4)) + 75, 1e-3);
    EXPECT_NEAR(p.angle, -std::atan(150.0 / 380), 1e-6);
    EXPECT_NEAR(alphaOf(built, shooter, t), 1, 1e-5);
    EXPECT_EQ(built.inst.xf(shooter, start + 1.11, nullptr), HIDE);
    EXPECT_EQ(alphaOf(noon, shooter, t), 0);  // by day it runs unseen
  }
  EXPECT_GT(seen, 0);
}

TEST(SkyScene, SunAndMoonFollowTheirArcsAndTheDay) {
  const Geo geo = canvas(800, 500);
  SkyDay day;  // 06:00 to 18:00
  day.moon = 0.6;
  const auto at = [](double seconds) { return Wall{.wall0 = seconds * 1000, .run = 1}; };
  {
    // Just after sunrise the sun is faint, low and swollen; the moon is down.
    const auto built = buildSky(geo, at(21600 + 0.001 * 43200), day);
    const double f = 0.001;
    EXPECT_NEAR(alphaOf(built, 1, 0), S(std::sin(PI * f) / 0.01), 1e-6);
    EXPECT_GT(placed(built, 1, 0).scale, 1.5);
    EXPECT_EQ(built.inst.xf(2, 0, nullptr), HIDE);
  }
  {
    // At sunrise exactly the sun is hidden; at midnight the moon stands at the top of its arc.
    EXPECT_EQ(buildSky(geo, at(21600), day).inst.xf(1, 0, nullptr), HIDE);
    const auto built = buildSky(geo, at(0), day);
    EXPECT_EQ(built.inst.xf(1, 0, nullptr), HIDE);
    const auto moon = placed(built, 2, 0);
    EXPECT_NEAR(moon.x, 400, 1e-3);
    EXPECT_NEAR(moon.y, 50, 1e-3);
    EXPECT_NEAR(alphaOf(built, 2, 0), 0.95, 1e-6);
  }
  struct Hidden {
    int polar;
    double moon;
    bool sun, moonHidden;
  };
  for (const Hidden c :
       {Hidden{-1, 0.6, true, false}, Hidden{1, 0.6, false, true}, Hidden{0, 0, false, true}}) {
    SCOPED_TRACE(c.polar);
    SkyDay odd = day;
    odd.polar = c.polar;
    odd.moon = c.moon;
    if (c.polar > 0) odd.rise = odd.noon - 43200, odd.set = odd.noon + 43200;
    for (double s : {0.0, 20000.0, 43200.0, 80000.0}) {
      const auto built = buildSky(geo, at(s), odd);
      if (c.sun) {
        EXPECT_EQ(built.inst.xf(0, 0, nullptr), HIDE);
        EXPECT_EQ(built.inst.xf(1, 0, nullptr), HIDE);
      }
      if (c.moonHidden) {
        EXPECT_EQ(built.inst.xf(2, 0, nullptr), HIDE);
      }
    }
  }
}

// A stand-in weather layer: three instances of its own, a cloud cover of 0.5 everywhere, a
// lattice snapping to whole tens and fixed ground colours.
Weather::Layer standIn() {
  Weather::Layer layer;
  layer.kinds = [] {
    std::vector<Kind> kinds;
    for (int k = 0; k < Weather::LAYER_KINDS; ++k) kinds.push_back(Effects::dot(k == 4 ? 16 : 4));
    return kinds;
  };
  layer.build = [](const Geo&, const Baked&, int base, const WeatherPlan&, const Weather::SkyInputs& sky) {
    Weather::Built built;
    built.kindOf = {base, base + 1, base + 2};
    built.xf = [](int i, double) { return Float4{1, 0, static_cast<float>(i), 7}; };
    built.col = [sky](int, double t) { return Float4{0, 0, 0, static_cast<float>(sky.light(t).day)}; };
    built.shade = [](double, double, double) { return 0.5; };
    return built;
  };
  layer.snap = [](const Geo&, double x, double y) {
    return Double2{std::round(x / 10) * 10, std::round(y / 10) * 10};
  };
  layer.ground = [](const std::array<double, 8>&, double, double) {
    return Weather::Ground{{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}};
  };
  return layer;
}

// The sky drawing the stand-in layer.
struct StandInSky {
  Weather::Layer layer = standIn();
  Def sky = Effects::skyWith(&layer);
};

TEST(SkyScene, WithoutAWeatherLayerAPlanChangesNothing) {
  const Def none = Effects::skyWith(nullptr);
  Geo geo = canvas(800, 500);
  geo.wx = WeatherPlan(WeatherKind::rain, std::nullopt, -1000000);
  const auto plain = buildSky(canvas(800, 500), std::nullopt, std::nullopt, none);
  const auto planned = buildSky(geo, std::nullopt, std::nullopt, none);
  EXPECT_EQ(planned.kinds.size(), 11u);
  EXPECT_EQ(testing::frame(planned.inst, 33), testing::frame(plain.inst, 33));
}

TEST(SkyScene, WeatherLayerInstancesSitBetweenTheSceneAndASecondPlane) {
  const StandInSky standIn;
  Geo geo = canvas(800, 500);
  geo.grid = {12, 10.392};
  geo.wx = WeatherPlan(WeatherKind::cloudy, std::nullopt, -1000000);
  const auto built = buildSky(geo, std::nullopt, std::nullopt, standIn.sky);
  const auto layout = Effects::SkyLayout::make(geo);
  const int wStart = layout.own();
  ASSERT_EQ(built.kinds.size(), 16u);
  ASSERT_EQ(built.inst.n, wStart + 3 + 2);
  const std::vector<int>& kinds = *built.inst.kindOf;
  EXPECT_EQ(kinds[3], 15);  // stars are LED dots
  EXPECT_EQ(kinds[static_cast<std::size_t>(wStart)], 11);
  EXPECT_EQ(kinds[static_cast<std::size_t>(wStart + 2)], 13);
  EXPECT_EQ(kinds[static_cast<std::size_t>(wStart + 3)], 9);
  EXPECT_EQ(kinds[static_cast<std::size_t>(wStart + 4)], 8);

  // Stars snap to the lattice at the lattice's pitch.
  const auto star = placed(built, 3, 0);
  EXPECT_NEAR(star.x, std::round(layout.stars[0].x / 10) * 10, 1e-3);
  EXPECT_NEAR(star.scale, 12 * 0.5 / 16, 1e-6);
  // The layer's own range is forwarded with indices from its first instance.
  EXPECT_EQ(built.inst.xf(wStart + 2, 0, nullptr), (Float4{1, 0, 2, 7}));
  EXPECT_NEAR(alphaOf(built, wStart, 0), 1, 1e-6);  // its light is the sky's: noon

  // Full cloud: the sun shows 0.85; its glow spreads through the thin cover; clouds, stars and
  // the plane below the weather are gone; the second pair shows only in its slots.
  EXPECT_NEAR(alphaOf(built, 1, 0), 0.85, 1e-6);
  EXPECT_NEAR(alphaOf(built, 0, 0), 0.85 * 0.3 * (1 + (2.2 * 0.25 + 0.5 - 0.3)), 1e-5);
  EXPECT_EQ(alphaOf(built, layout.firstCloud(), 0), 0);
  for (int c = 0; c < 40; ++c) {
    const double t = 90 * c + 74 * hash3(c, 7, 1) + 8;
    if (hash3(c, 7, 2) >= 0.25) continue;  // a cloudy slot shows a plane only below 0.25
    const bool above = hash3(c, 7, 5) < 0.5;
    SCOPED_TRACE(c);
    EXPECT_NEAR(alphaOf(built, wStart + 4, t), above ? 0.9 : 0, 1e-6);
    EXPECT_NEAR(alphaOf(built, layout.plane(), t), above ? 0 : 0.9, 1e-6);
    EXPECT_EQ(built.inst.xf(wStart + 4, t, nullptr), built.inst.xf(layout.plane(), t, nullptr));
  }
}

TEST(SkyScene, WeatherDimsTheSunAndMoon) {
  const StandInSky standIn;
  struct Case {
    WeatherKind kind;
    double shown;
  };
  // At noon: rain hides them, snow by day halves them, clear and partly leave them be.
  for (const Case c :
       {Case{WeatherKind::rain, 0}, Case{WeatherKind::snow, 0.5}, Case{WeatherKind::partly, 1}}) {
    SCOPED_TRACE(Weather::name(c.kind));
    Geo geo = canvas(800, 500);
    geo.wx = WeatherPlan(c.kind, std::nullopt, -1000000);
    const auto built = buildSky(geo, std::nullopt, std::nullopt, standIn.sky);
    EXPECT_NEAR(alphaOf(built, 1, 0), c.shown, 1e-6);
  }
}

TEST(SkyScene, MoonlightHidesTheDimmerStars) {
  const StandInSky standIn;
  Geo geo = canvas(800, 500);
  geo.wx = WeatherPlan(WeatherKind::clear, std::nullopt, -1000000);
  const auto layout = Effects::SkyLayout::make(geo);
  SkyDay day;
  for (double moon : {0.0, 1.0}) {
    SCOPED_TRACE(moon);
    day.moon = moon;
    // Midnight: the moon, if any, at the top of its arc gives moonlight `moon`.
    const auto built = buildSky(geo, Wall{.wall0 = 0, .run = 1}, day, standIn.sky);
    int lit = 0;
    for (int q = 0; q < layout.n(); ++q) {
      const double draw = (layout.stars[static_cast<std::size_t>(q)].bright - 0.45) / 0.55;
      const double a = alphaOf(built, 3 + q, 0);
      if (draw <= 0.6 * moon) {
        EXPECT_EQ(a, 0) << q;
      }
      if (moon == 0 && draw >= 0.15) {
        EXPECT_GT(a, 0) << q;
      }
      lit += a > 0;
    }
    EXPECT_GT(lit, 0);
  }
}

}  // namespace
}  // namespace marquo
