#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/content/colors.h"
#include "engine/effects/effects.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::build;
using testing::canvas;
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

constexpr std::array<const char*, 3> SNOW_COLOURS{"#9FD0FF", "#D6EEFF", "#B8E2FF"};

TEST(SnowEffect, SnowStartsOnTheBoardAndOnlyTheFlakesTurnInWholeSteps) {
  const double w = 800, h = 500;
  const auto built = build(Effects::snow(), canvas(w, h));
  ASSERT_EQ(built.inst.n, 158);  // round(120 × 1.3136)
  std::array<int, 4> shapes{};
  int left = 0, right = 0;
  for (int i = 0; i < built.inst.n; ++i) {
    SCOPED_TRACE(i);
    const auto p = placed(built, i, 0);
    EXPECT_GE(p.x, -1e-3);
    EXPECT_LT(p.x, w);
    EXPECT_GE(p.y, -1e-3);
    EXPECT_LT(p.y, h);
    EXPECT_GE(p.scale, 0.8 - 1e-6);
    EXPECT_LE(p.scale, 1.2 + 1e-6);
    const int kind = built.kindOf(i);
    if (i % 3 != 2) {
      EXPECT_EQ(kind, i % 3);  // small and large dots, which do not turn
      EXPECT_NEAR(p.angle, 0, 1e-7);
      EXPECT_NEAR(placed(built, i, 1).angle, 0, 1e-7);
      continue;
    }
    // A flake, one of the four shapes, turning by one to five steps of 2π/54 a second.
    ASSERT_GE(kind, 2);
    ASSERT_LE(kind, 5);
    ++shapes[static_cast<std::size_t>(kind - 2)];
    const double turn = std::remainder(placed(built, i, 1).angle - p.angle, 2 * PI) / (2 * PI / 54);
    EXPECT_NEAR(turn, std::round(turn), 1e-4);
    EXPECT_GE(std::abs(std::round(turn)), 1);
    EXPECT_LE(std::abs(std::round(turn)), 5);
    (turn > 0 ? right : left) += 1;
  }
  for (const int count : shapes) EXPECT_GT(count, 0);
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

TEST(SnowEffect, GlintsWhitenFlakesAndCoinDotsOnTheirOwnCycle) {
  // Every flake glints once every 4.5 s, about half the large dots once every 7.5 s, and the
  // small dots never: a glint turns the particle white and opaque, and half a second after its
  // peak the base colour shows again.
  const auto built = build(Effects::snow(), canvas(800, 500));
  int glintingDots = 0, largeDots = 0;
  for (int i = 0; i < built.inst.n; ++i) {
    SCOPED_TRACE(i);
    const int cls = i % 3;
    const double cycle = cls == 2 ? 4.5 : 7.5;
    // Two cycles a few milliseconds apart: the peaks, where the particle is whitest.
    std::vector<double> peaks;
    double whitest = 0;
    bool changes = false;
    const Float4 first = built.inst.col(i, 0, nullptr);
    const auto whiteness = [&](double t) {
      const Float4 c = built.inst.col(i, t, nullptr);
      changes = changes || c != first;
      return static_cast<double>(std::min({c[0], c[1], c[2], c[3]}));
    };
    const double dt = 0.004;
    for (double t = 0, was = whiteness(-dt), now = whiteness(0); t < 2 * cycle; t += dt) {
      const double next = whiteness(t + dt);
      if (now > 0.99 && now >= was && now > next) peaks.push_back(t);
      whitest = std::max(whitest, now);
      was = now;
      now = next;
    }
    largeDots += cls == 1 ? 1 : 0;
    if (cls == 0 || (cls == 1 && whitest < 0.99)) {
      EXPECT_FALSE(changes);  // neither glinting nor twinkling
      continue;
    }
    glintingDots += cls == 1 ? 1 : 0;
    EXPECT_GT(whitest, 0.995);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[1] - peaks[0], cycle, 2 * dt);
    const Float4 after = built.inst.col(i, peaks[0] + 0.41, nullptr);
    EXPECT_EQ(after[0], Colors::rgb(SNOW_COLOURS[static_cast<std::size_t>(cls)])[0]);
  }
  EXPECT_GT(glintingDots, largeDots / 4);
  EXPECT_LT(glintingDots, largeDots * 3 / 4);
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
