/*
 * Checks the star and heart effects by building them for a fixed board and sampling instance
 * transforms and colours at chosen times. The star tests mostly check ranges, speeds and the
 * timetable of the shooting star, which is the last instance. The heart tests repeat the effect's
 * arithmetic from the same seeded draws, so the number and order of draws per heart are part of
 * what they pin. In both effects the index modulo 3 selects the depth or size class.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

// The remainder lies between -PI and PI, so angles on either side of a full turn compare as close:
// 0.1 and 6.2 differ by about 0.18, not by 6.1.
double angleDiff(double a, double b) {
  return std::remainder(a - b, 2 * PI);
}

TEST(StarEffect, StarsStartOnTheBoardAndTwinkleWithinTheirDepthsBrightness) {
  const Geo geo = canvas(800, 500);
  const auto built = build(Effects::star(), geo);
  ASSERT_EQ(built.inst.n, 119);  // round(90 × 1.3136) stars and the shooting star
  const std::array<std::string, 4> colours{"#F7BA00", "#FFE7A3", "#FFFFFF", "#FFD60A"};
  // Stops one short of the end to leave out the shooting star, which follows other rules.
  for (int i = 0; i + 1 < built.inst.n; ++i) {
    SCOPED_TRACE(i);
    // Far dots, middle and near star shapes in turn; at t = 0 each sits where it was put.
    const auto depth = static_cast<std::size_t>(i % 3);
    EXPECT_EQ(built.kindOf(i), i % 3);
    const auto p = placed(built, i, 0);
    EXPECT_GE(p.x, -1e-3);
    EXPECT_LT(p.x, 800);
    EXPECT_GE(p.y, -1e-3);
    EXPECT_LT(p.y, 500);
    EXPECT_NEAR(p.scale, 1, 1e-6);
    if (depth == 0) {
      EXPECT_NEAR(p.angle, 0, 1e-7);  // dots do not turn
    }
    // One of the four star colours, between 0.45 and 1 of the depth's brightness of 0.55,
    // 0.76 or 1 over its twinkle.
    const Float4 col = built.inst.col(i, 0, nullptr);
    EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [&](const std::string& c) {
      return Colors::rgb(c)[0] == col[0] && Colors::rgb(c)[1] == col[1] && Colors::rgb(c)[2] == col[2];
    }));
    const double bright = std::array{0.55, 0.76, 1.0}[depth];
    double low = 1, high = 0;
    // Five seconds are sampled in steps of 0.01 s. Only the limits are checked, not that a star
    // reaches them; for the middle depth they are 0.45 × 0.76 = 0.342 and 0.76.
    for (double t = 0; t < 5; t += 0.01) {
      const auto a = static_cast<double>(built.inst.col(i, t, nullptr)[3]);
      low = std::min(low, a);
      high = std::max(high, a);
    }
    EXPECT_GE(low, 0.45 * bright - 1e-6);
    EXPECT_LE(high, bright + 1e-6);
  }
  EXPECT_EQ(built.kindOf(built.inst.n - 1), 3);
}

TEST(StarEffect, StarsDriftAndWrapInsideTheirMargins) {
  const Geo geo = canvas(640, 400);
  const auto built = build(Effects::star(), geo);
  const int stars = built.inst.n - 1;
  // At 7 px a second a near star travels about 2800 px in this time, several times the 680 px
  // between the margins, so wrapping is exercised.
  for (double t = 0; t < 400; t += 7.3) {
    for (int i = 0; i < stars; ++i) {
      const auto p = placed(built, i, t);
      ASSERT_GE(p.x, -20 - 1e-3);
      ASSERT_LT(p.x, 660 + 1e-3);
      ASSERT_GE(p.y, -20 - 1e-3);
      ASSERT_LT(p.y, 420 + 1e-3);
    }
  }
  // A near star moves 7 px left and 2.5 px down a second; shapes turn at 0.15 rad/s.
  const auto a = placed(built, 2, 1), b = placed(built, 2, 2);
  // The speeds can only be read from two positions if the star does not wrap between them. Above x
  // = -10 a step of 7 px stays clear of the margin at -20, and below y = 400 a step of 2.5 px
  // stays clear of 420.
  if (a.x > -10 && b.x > -10 && a.y < 400 && b.y < 400) {
    EXPECT_NEAR(b.x - a.x, -7, 1e-3);
    EXPECT_NEAR(b.y - a.y, 2.5, 1e-3);
  }
  EXPECT_NEAR(angleDiff(b.angle, a.angle), 0.15, 1e-5);
}

TEST(StarEffect, ShootingStarRunsEveryFivePointTwoSeconds) {
  const Geo geo = canvas(800, 500);
  const auto built = build(Effects::star(), geo);
  const int shooting = built.inst.n - 1;
  // A run lasts from 2 to 2.9 s and the next begins at 7.2 s, so these times include moments just
  // before and just after a run.
  for (const double t : {0.0, 1.99, 2.95, 5.0, 7.19}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(built.inst.xf(shooting, t, nullptr), HIDE);
    EXPECT_EQ(built.inst.col(shooting, t, nullptr)[3], 0.f);
  }
  for (double k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    // Each run starts from a new point in the upper right of the board and in 0.9 s moves
    // 420 px left and 170 px down: half of that by the middle of the run.
    const double start = 2 + 5.2 * k + 1e-6;  // just after the start, clear of its rounding
    const auto first = placed(built, shooting, start);
    EXPECT_GE(first.x, 0.4 * 800);
    EXPECT_LE(first.x, 1.05 * 800);
    EXPECT_GE(first.y, -10);
    EXPECT_LE(first.y, 0.3 * 500);
    const auto mid = placed(built, shooting, start + 0.45);
    EXPECT_NEAR(mid.x, first.x - 210, 1e-3);
    EXPECT_NEAR(mid.y, first.y + 85, 1e-3);
    EXPECT_NEAR(mid.angle, -0.3805063771123649, 1e-6);
    EXPECT_NEAR(built.inst.col(shooting, start + 0.45, nullptr)[3], 1, 1e-6);
    // The alpha follows half a sine wave over the run: 0.225 / 0.9 is a quarter of the way, giving
    // sin(PI / 4), and the middle gives 1.
    EXPECT_NEAR(built.inst.col(shooting, start + 0.225, nullptr)[3], std::sin(PI / 4), 1e-5);
    // The first run has no earlier one to compare with.
    if (k > 0) {
      EXPECT_NE(first.x, placed(built, shooting, start - 5.2).x);
    }
  }
}

TEST(HeartEffect, SeededLayoutAtTimeZero) {
  const Geo geo = canvas(800, 500);
  const auto built = build(Effects::heart(), geo);
  const auto r = draws(12, 15);
  const double margins[] = {20, 36, 60};
  const char* colors[] = {"#FF3D6E", "#FF3D6E", "#FFD6EA", "#FFE2B8"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const double s = std::array{0.4, 0.68, 1.0}[i];
    // Each heart uses five consecutive draws: d[0] sets the height, d[1] the sway, d[3] the colour
    // and d[4] the beat. d[2] has no part in the values expected at time zero.
    const double* d = &r[5 * i];
    const double span = 500 + 2 * margins[i];
    const double sway = std::sin(2 * PI * d[1]);
    const auto p = placed(built, static_cast<int>(i), 0);
    // The rise starts part of the way up: with d[0] = 0.25 the smallest heart would sit at 520 -
    // 0.25 × 540 = 385.
    EXPECT_NEAR(p.y, 500 + margins[i] - d[0] * span, 1e-3);
    EXPECT_NEAR(p.x, 800 * hash3(static_cast<double>(i), 0, 3) + 14 * s * sway, 1e-3);
    EXPECT_NEAR(p.angle, 0.15 * sway, 1e-6);
    const double beat = (d[4] * 1.1) / 1.1;
    // A beat is two bumps, at 0.05 and 0.2 of the cycle, the second 0.7 as high. At the first peak
    // the other bump adds almost nothing, so the scale is about 1.1.
    const double scale = i == 2 ? 1 + 0.1 * (std::exp(-std::pow((beat - 0.05) * 22, 2)) +
                                             0.7 * std::exp(-std::pow((beat - 0.2) * 22, 2)))
                                : 1.0;
    EXPECT_NEAR(p.scale, scale, 1e-6);
    const Float4 col = built.inst.col(static_cast<int>(i), 0, nullptr);
    // The draw is scaled to an index and truncated, so 0.6 gives 2.4 and picks entry 2. Blue alone
    // is enough to tell the three different colours apart.
    EXPECT_EQ(col[2], Colors::rgb(colors[static_cast<int>(4 * d[3])])[2]);
    EXPECT_NEAR(col[3], 0.2 + 0.65 * s, 1e-6);
  }
}

TEST(HeartEffect, HeartsRiseFromBelowAndOnlyTheLargestBeat) {
  const Geo geo = canvas(800, 500);
  const auto built = build(Effects::heart(), geo);
  const auto r = draws(12, 5 * 6);
  const double margins[] = {20, 36, 60};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const double s = std::array{0.4, 0.68, 1.0}[i % 3];
    const double span = 500 + 2 * margins[i % 3];
    // The moment this heart's rise wraps: its next cycle starts at the bottom margin.
    const double wrapAt = (1 - r[5 * i]) * span / (18 + 30 * s);
    const auto before = placed(built, static_cast<int>(i), wrapAt - 1e-6);
    const auto after = placed(built, static_cast<int>(i), wrapAt + 1e-6);
    EXPECT_NEAR(before.y, -margins[i % 3], 1e-2);
    EXPECT_NEAR(after.y, 500 + margins[i % 3], 1e-2);
    // Sway hardly changes in two microseconds, so a different x means that the new cycle has
    // picked a new column.
    EXPECT_NE(std::round(before.x), std::round(after.x));
    double least = 10, most = 0;
    // Covers two beats of 1.1 s, so both bumps are sampled whatever the heart's phase.
    for (double t = 0; t < 2.2; t += 0.01) {
      const double scale = placed(built, static_cast<int>(i), t).scale;
      least = std::min(least, scale);
      most = std::max(most, scale);
    }
    if (i % 3 == 2) {
      EXPECT_NEAR(least, 1, 1e-3);
      // The peak is about 1.1; the lower limit leaves room for samples that fall slightly beside
      // it.
      EXPECT_GT(most, 1.09);
    } else {
      EXPECT_NEAR(most - least, 0, 1e-6);
    }
  }
}

}  // namespace
}  // namespace marquo
