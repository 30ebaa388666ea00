#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "engine/content/colors.h"
#include "engine/content/seeded_random.h"
#include "engine/effects/effects.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::build;
using testing::canvas;
using testing::draws;
using testing::placed;
constexpr double PI = std::numbers::pi;
constexpr std::array<double, 3> DEPTH{0.4, 0.68, 1.0};
constexpr std::array<double, 3> STREAK_ALPHA{0.49, 0.658, 0.85};

TEST(RainEffect, StreaksFallAlongTheSlantAtTheirDepthsSpeeds) {
  const double w = 800, h = 500;
  const auto built = build(Effects::rain(), canvas(w, h));
  const int streaks = built.inst.n / 2;
  ASSERT_EQ(streaks, 198);  // 3 × round(50 × 1.3136)
  for (int i = 0; i < streaks; ++i) {
    SCOPED_TRACE(i);
    const auto depth = static_cast<std::size_t>(i % 3);
    const double s = DEPTH[depth];
    const double length = 46 * s + 16;
    EXPECT_EQ(built.kindOf(i), i % 3);
    const auto p = placed(built, i, 0);
    // The centre sits half a length behind a head that runs from 80 px above the top to the
    // bottom edge, and the streak is turned to the slant.
    EXPECT_GE(p.y, -80 - 0.5 * length - 1e-6);
    EXPECT_LE(p.y, h - 0.5 * length + 1e-6);
    EXPECT_NEAR(p.angle, 0.206992194219821, 1e-6);
    const Float4 col = built.inst.col(i, 0, nullptr);
    EXPECT_EQ(col[0], Colors::rgb(depth == 2 ? "#6CC9FF" : "#10AAF7")[0]);
    EXPECT_NEAR(col[3], STREAK_ALPHA[depth], 1e-6);
    // A hundredth of a second on (unless it starts again from the top meanwhile) it has
    // fallen at 420 s + 520 px/s, moving 0.21 px left for every px down.
    const auto later = placed(built, i, 0.01);
    if (later.y < p.y) continue;
    EXPECT_NEAR(later.y - p.y, (420 * s + 520) * 0.01, 1e-3);
    EXPECT_NEAR(later.x - p.x, -0.21 * (later.y - p.y), 1e-3);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(built.kinds[k].r - built.kinds[k].l, 2 * DEPTH[k] + 1.2, 1e-9);
  }
}

TEST(RainEffect, NearStreaksSplashThreeDropletsWhereTheyLand) {
  const double w = 800, h = 500;
  const auto built = build(Effects::rain(), canvas(w, h));
  const int streaks = built.inst.n / 2;
  ASSERT_EQ(streaks % 3, 0);
  EXPECT_EQ(built.kindOf(streaks), 3);
  // Streak 2, the first near one, owns droplets N, N + 1 and N + 2. Find the first landing
  // after t = 0.05, the moment its droplets show, to a tenth of a microsecond.
  const int first = streaks;
  const double dt = 0.001;
  double landing = 0.05;
  while (built.inst.xf(first, landing, nullptr) != HIDE) landing += dt;
  while (built.inst.xf(first, landing, nullptr) == HIDE) landing += dt;
  ASSERT_LT(landing, 2);
  for (double hidden = landing - dt; landing - hidden > 1e-7;) {
    const double mid = (hidden + landing) / 2;
    (built.inst.xf(first, mid, nullptr) == HIDE ? hidden : landing) = mid;
  }
  // Just before, the streak's head (half a length ahead of its centre along the slant)
  // reaches the bottom edge there.
  const double length = 46 + 16;
  const auto streak = placed(built, 2, landing - 2e-7);
  const double headX = streak.x - 0.105 * length, headY = streak.y + 0.5 * length;
  EXPECT_NEAR(headY, h, 0.01);
  for (int g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    const int droplet = streaks + g;
    const auto p = placed(built, droplet, landing);
    EXPECT_NEAR(p.x, headX, 0.01);
    EXPECT_NEAR(p.y, h - 2, 0.01);  // 2 px above the bottom edge
    EXPECT_NEAR(built.inst.col(droplet, landing, nullptr)[3], 1, 1e-5);
    // Fading linearly over 0.35 s, then hidden until the next landing.
    EXPECT_NEAR(built.inst.col(droplet, landing + 0.175, nullptr)[3],
                static_cast<double>(built.inst.col(droplet, landing, nullptr)[3]) - 0.5, 1e-5);
    EXPECT_EQ(built.inst.xf(droplet, landing + 0.36, nullptr), HIDE);
    EXPECT_EQ(built.inst.col(droplet, landing + 0.36, nullptr)[3], 0.f);
    // 0.2 s out: up to 70 px/s sideways, 70 to 150 px/s up, falling back under 600 px/s².
    const auto later = placed(built, droplet, landing + 0.2);
    EXPECT_LE(std::abs(later.x - p.x), 14 + 1e-3);
    EXPECT_GE(later.y, h - 2 - 150 * 0.2 + 300 * 0.04 - 1e-3);
    EXPECT_LE(later.y, h - 2 - 70 * 0.2 + 300 * 0.04 + 1e-3);
    // Steady sideways, and pulled down at 600 px/s²: over steps of 0.1 s the second
    // difference is 0 across and 6 px down.
    const auto before = placed(built, droplet, landing + 0.1), after = placed(built, droplet, landing + 0.3);
    EXPECT_NEAR(before.x - 2 * later.x + after.x, 0, 1e-3);
    EXPECT_NEAR(before.y - 2 * later.y + after.y, 6, 1e-3);
  }
}

// Draws of one snow instance: class 0 takes 12, classes 1 and 2 take 13.
struct SnowDraws {
  double x0, y0, phase, rate, spinPhase, sign, magnitude, scale, flake, a, coin, q, period, chi;
};

std::vector<SnowDraws> snowDraws(std::size_t count) {
  SeededRandom random = SeededRandom::init(14);
  std::vector<SnowDraws> out;
  for (std::size_t i = 0; i < count; ++i) {
    SnowDraws d{};
    d.x0 = random.next();
    d.y0 = random.next();
    d.phase = random.next();
    d.rate = random.next();
    d.spinPhase = random.next();
    d.sign = random.next();
    d.magnitude = random.next();
    d.scale = random.next();
    if (i % 3 == 2) d.flake = random.next();
    d.a = random.next();
    d.coin = random.next();
    if (i % 3 == 1) d.q = random.next();
    d.period = random.next();
    d.chi = random.next();
    out.push_back(d);
  }
  return out;
}

TEST(SnowEffect, SeededLayoutAtTimeZeroFollowsTheDrawOrder) {
  const double w = 800, h = 500;
  const auto built = build(Effects::snow(), canvas(w, h));
  const auto d = snowDraws(9);
  for (std::size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const auto p = placed(built, static_cast<int>(i), 0);
    EXPECT_NEAR(p.x, d[i].x0 * w, 1e-3);
    EXPECT_NEAR(p.y, d[i].y0 * h, 1e-3);
    EXPECT_NEAR(p.scale, 0.8 + 0.4 * d[i].scale, 1e-6);
    const int kind = i % 3 == 2 ? 2 + static_cast<int>(4 * d[i].flake) : static_cast<int>(i % 3);
    EXPECT_EQ(built.kindOf(static_cast<int>(i)), kind);
    if (i % 3 == 2) {
      EXPECT_NEAR(std::remainder(p.angle - 2 * PI * d[i].spinPhase, 2 * PI), 0, 1e-5);
      // A flake turns by one of five steps of 2*pi/54 rad/s, signed by its coin.
      const double spin = (d[i].sign < 0.5 ? -1 : 1) * (std::floor(5 * d[i].magnitude) + 1) * 2 * PI / 54;
      const auto later = placed(built, static_cast<int>(i), 1);
      EXPECT_NEAR(std::remainder(later.angle - p.angle - spin, 2 * PI), 0, 1e-5);
    } else {
      EXPECT_NEAR(p.angle, 0, 1e-7);
    }
  }
}

TEST(SnowEffect, GlintsWhitenFlakesAndCoinDotsOnTheirOwnCycle) {
  const double w = 800, h = 500;
  const auto built = build(Effects::snow(), canvas(w, h));
  const int n = built.inst.n;
  const auto d = snowDraws(static_cast<std::size_t>(n));
  const double flakes = std::floor(n / 3.0);
  double coins = 0;
  for (int i = 1; i < n; i += 3) coins += d[static_cast<std::size_t>(i)].coin < 0.5 ? 1 : 0;
  double flakeIndex = 0, dotIndex = 0;
  int checked = 0;
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const SnowDraws& di = d[static_cast<std::size_t>(i)];
    double e = 0, o = 0;
    if (i % 3 == 2) {
      e = di.sign < 0.5 ? -2.0 / 9 : 2.0 / 9;
      o = (flakeIndex++ + 0.2 + 0.6 * di.a) / flakes;
    } else if (i % 3 == 1 && di.coin < 0.5) {
      e = 2.0 / 15;
      o = (dotIndex++ + 0.2 + 0.6 * di.q) / coins;
    }
    if (e == 0) {
      // Neither glinting nor twinkling: the colour never changes.
      EXPECT_EQ(built.inst.col(i, 0, nullptr), built.inst.col(i, 3.7, nullptr));
      continue;
    }
    if (checked++ > 40) continue;
    // The glint peaks 0.1 s into its cycle: white and opaque.
    const double t = e > 0 ? (0.1 * e - o + 1) / e : (o + 0.1 * -e) / -e;
    const Float4 peak = built.inst.col(i, t, nullptr);
    for (const float c : peak) EXPECT_NEAR(c, 1, 1e-4);
    // Half a second later the glint is over and the base colour shows.
    const Float4 after = built.inst.col(i, t + 0.45, nullptr);
    EXPECT_EQ(after[0],
              Colors::rgb(std::array{"#9FD0FF", "#D6EEFF", "#B8E2FF"}[static_cast<std::size_t>(i % 3)])[0]);
  }
  EXPECT_GT(dotIndex, 0);
  EXPECT_EQ(flakeIndex, flakes);
}

TEST(SnowEffect, HazeFieldBreathes) {
  const Def& snow = Effects::snow();
  ASSERT_TRUE(snow.field);
  const Geo geo = canvas(800, 500);
  const FieldUniforms at0 = snow.field(geo, 0, std::nullopt, std::nullopt);
  const auto haze = Colors::rgb("#2A7CFF");
  EXPECT_EQ(at0.kind, 4);
  EXPECT_EQ(at0.pad, 0);
  EXPECT_EQ(at0.size, (std::array<float, 2>{800, 500}));
  EXPECT_EQ(at0.v0, (Float4{0.7f, 0, 0, 0}));
  EXPECT_EQ(at0.v1, Float4{});
  EXPECT_EQ(at0.c0, (Float4{haze[0], haze[1], haze[2], 0.13f}));
  EXPECT_EQ(at0.c1, Float4{});
  EXPECT_EQ(at0.c4, Float4{});
  EXPECT_NEAR(snow.field(geo, PI / 0.6, std::nullopt, std::nullopt).c0[3], 0.17, 1e-6);
  EXPECT_NEAR(snow.field(geo, PI / 0.2, std::nullopt, std::nullopt).c0[3], 0.09, 1e-6);
}

}  // namespace
}  // namespace marquo
