#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "engine/content/colors.h"
#include "engine/effects/effects.h"
#include "engine/effects/fireworks.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::build;
using testing::canvas;
constexpr double PI = std::numbers::pi;

TEST(FireworksEffect, FixedInstancesWithSparkPairsAndTrails) {
  for (const auto& [w, h] : {std::pair{400.0, 300.0}, std::pair{1920.0, 1080.0}}) {
    SCOPED_TRACE(w);
    const auto built = build(Effects::fireworks(), canvas(w, h));
    ASSERT_EQ(built.inst.n, 1360);
    ASSERT_EQ(built.kinds.size(), 3u);
    for (const Kind& kind : built.kinds) EXPECT_EQ(kind.sharp, 0.5);
    EXPECT_EQ(built.kindOf(0), 0);
    EXPECT_EQ(built.kindOf(1), 1);
    EXPECT_EQ(built.kindOf(1279), 1);
    EXPECT_EQ(built.kindOf(1280), 2);
    EXPECT_EQ(built.kindOf(1359), 2);
  }
}

TEST(FireworksEffect, ShellsBurstHighOnTheBoardOnTheSlotsTimetable) {
  const double w = 900, h = 600;
  const auto built = build(Effects::fireworks(), canvas(w, h));
  // Slot i fires 0.625 i seconds into each 5-second cycle: at t = 0 slot 0 starts cycle 0 and
  // the others are still in cycle -1; 37.3 s is 7.46 cycles for slot 0 and 6.585 for slot 7.
  struct Moment {
    double t;
    std::array<double, 8> cycles;
  } moments[] = {
      {0, {0, -1, -1, -1, -1, -1, -1, -1}},
      {0.3, {0, -1, -1, -1, -1, -1, -1, -1}},
      {37.3, {7, 7, 7, 7, 6, 6, 6, 6}},
      {151.9, {30, 30, 30, 30, 29, 29, 29, 29}},
  };
  for (const Moment& m : moments) {
    const Pre pre = built.inst.pre(m.t);
    ASSERT_EQ(pre.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(::testing::Message() << "t " << m.t << " slot " << i);
      const auto& s = pre[i];
      ASSERT_EQ(s.size(), 10u);
      EXPECT_EQ(s[9], m.cycles[i]);
      // Launched below the burst point, which lies in the upper part of the board.
      EXPECT_EQ(s[0], s[3]);
      EXPECT_GE(s[3], 0.1 * w);
      EXPECT_LE(s[3], 0.9 * w);
      EXPECT_GE(s[4], 0.1 * h);
      EXPECT_LE(s[4], 0.38 * h);
      EXPECT_GE(s[2], 1.1);
      EXPECT_LE(s[2], 1.8);
      // From h + 10 at vy0 under 120 px/s² of pull, the rocket reaches the burst point at rise.
      EXPECT_NEAR(h + 10 + s[1] * s[2] + 60 * s[2] * s[2], s[4], 1e-9);
      EXPECT_LT(s[1], 0);
      EXPECT_TRUE(s[5] == 0 || s[5] == 1 || s[5] == 2) << s[5];
      for (const double colour : {s[6], s[7]}) {
        EXPECT_EQ(colour, std::floor(colour));
        EXPECT_GE(colour, 0);
        EXPECT_LE(colour, 8);
      }
      EXPECT_EQ(s[8], 0);
    }
  }
  // Over the six cycles of a show the 48 shells take every type, spheres most often.
  std::array<int, 3> types{};
  for (double cycle = 0; cycle < 6; ++cycle) {
    const Pre pre = built.inst.pre(5 * cycle + 4.5);
    for (const auto& s : pre) ++types[static_cast<std::size_t>(s[5])];
  }
  EXPECT_GT(types[0], types[1]);
  EXPECT_GT(types[0], types[2]);
  EXPECT_GT(types[1], 0);
  EXPECT_GT(types[2], 0);
}

TEST(FireworksEffect, RocketClimbsFromBelowTheBoardToItsBurstPoint) {
  const Geo geo = canvas(900, 600);
  const auto built = build(Effects::fireworks(), geo);
  const int slot = 2, head = 1280 + 10 * slot + 9;
  const auto shell = built.inst.pre(1.25)[slot];  // cycle 0 of slot 2 starts at 1.25
  const double launch = 1.25, rise = shell[2];
  const auto at = [&](int a, double t) {
    const Pre pre = built.inst.pre(t);
    return std::pair{built.inst.xf(a, t, &pre), built.inst.col(a, t, &pre)};
  };
  const auto anchor = [&](const Float4& xf) {
    return std::pair{static_cast<double>(xf[2]) + built.baked.ax[2],
                     static_cast<double>(xf[3]) + built.baked.ay[2]};
  };
  const auto [start, startCol] = at(head, launch);
  EXPECT_NEAR(anchor(start).first, shell[0], 1e-3);
  EXPECT_NEAR(anchor(start).second, 610, 1e-3);
  EXPECT_NEAR(startCol[3], 0.8, 1e-6);
  const auto [top, topCol] = at(head, launch + rise - 1e-9);
  EXPECT_NEAR(anchor(top).second, shell[4], 1e-3);
  // The trail lags: the last dot has not left yet at launch, the head is gone after the burst,
  // while dot 0 (9/60 s behind) still climbs and is the faintest.
  EXPECT_EQ(at(1280 + 10 * slot, launch).first, HIDE);
  EXPECT_EQ(at(head, launch + rise + 0.01).first, HIDE);
  EXPECT_EQ(at(head, launch + rise + 0.01).second[3], 0);
  const auto [tail, tailCol] = at(1280 + 10 * slot, launch + rise + 0.01);
  EXPECT_NE(tail, HIDE);
  EXPECT_NEAR(tailCol[3], 0.08, 1e-6);
}

// Integrates the spark's motion step by step: the velocity loses (1 - drag) every 1/60 s
// while gravity adds g px/s^2 downwards.
std::pair<double, double> stepped(double x, double y, double vx, double vy, double drag, double g,
                                  double tau) {
  const double kappa = 60 * std::log(drag);
  const int steps = 200000;
  const double dt = tau / steps;
  for (int s = 0; s < steps; ++s) {
    x += vx * dt;
    y += vy * dt;
    vx += kappa * vx * dt;
    vy += (kappa * vy + g) * dt;
  }
  return {x, y};
}

TEST(FireworksEffect, SparkFliesWithDragAndGravity) {
  const Geo geo = canvas(900, 600);
  const auto built = build(Effects::fireworks(), geo);
  // Find a ring shell: its pairs fly at exactly evenly spaced directions with one speed.
  for (double t = 0; t < 200; t += 5) {
    const Pre pre = built.inst.pre(t);
    for (int i = 0; i < 8; ++i) {
      const auto& s = pre[static_cast<std::size_t>(i)];
      if (s[5] != 1) continue;
      SCOPED_TRACE(::testing::Message() << "slot " << i << " cycle " << s[9]);
      const double show = std::fmod(std::fmod(s[9], 6) + 6, 6);
      const double burst = 0.625 * i + 5 * s[9] + s[2];
      const int l = 13;  // pair 13 of 54: direction 2*pi*13/54
      const double life = 1.4 + 0.6 * hash3(l + 131 * i, show, 8);
      const double tau = 0.8;
      ASSERT_LT(tau, life);
      const double at = burst + tau;
      const Pre now = built.inst.pre(at);
      const int dotIndex = 160 * i + 2 * l;
      const Float4 xf = built.inst.xf(dotIndex, at, &now);
      const double x = static_cast<double>(xf[2]) + built.baked.ax[0];
      const double y = static_cast<double>(xf[3]) + built.baked.ay[0];
      const double angle = 2 * PI * l / 54;
      const auto [ex, ey] = stepped(s[3], s[4], 210 * std::cos(angle), 210 * std::sin(angle), 0.985, 80, tau);
      EXPECT_NEAR(x, ex, 0.05);
      EXPECT_NEAR(y, ey, 0.05);
      // The streak of the same pair points along the flight and its head sits on the spark.
      const Float4 st = built.inst.xf(dotIndex + 1, at, &now);
      const auto c = static_cast<double>(st[0]), sn = static_cast<double>(st[1]);
      const double hx = c * built.baked.ax[1] - sn * built.baked.ay[1] + static_cast<double>(st[2]);
      const double hy = sn * built.baked.ax[1] + c * built.baked.ay[1] + static_cast<double>(st[3]);
      EXPECT_NEAR(hx, x, 1e-3);
      EXPECT_NEAR(hy, y, 1e-3);
      const auto [x2, y2] =
          stepped(s[3], s[4], 210 * std::cos(angle), 210 * std::sin(angle), 0.985, 80, tau + 1e-3);
      EXPECT_NEAR(std::remainder(std::atan2(sn, c) - std::atan2(y2 - ey, x2 - ex), 2 * PI), 0, 1e-3);
      // Pairs past the ring's 54 stay hidden.
      EXPECT_EQ(built.inst.xf(160 * i + 2 * 60, at, &now), HIDE);
      EXPECT_EQ(built.inst.col(160 * i + 2 * 60, at, &now)[3], 0);
      // Odd pairs take the first colour, even pairs the second.
      const auto c1 =
          Colors::rgb(std::array{"#FF4438", "#FFD60A", "#3DFFD0", "#2AA8FF", "#FF4FE0", "#C4FF4D", "#FFFFFF",
                                 "#FF9234", "#B08CFF"}[static_cast<std::size_t>(s[6])]);
      const Float4 oddCol = built.inst.col(160 * i + 2 * 13, at, &now);
      EXPECT_EQ(oddCol[0], c1[0]);
      EXPECT_EQ(oddCol[2], c1[2]);
      return;
    }
  }
  FAIL() << "no ring shell in the first 200 s";
}

TEST(FireworksEffect, SparksFadeOutAtTheEndOfTheirLifeAndWillowsFlicker) {
  const Geo geo = canvas(900, 600);
  const auto built = build(Effects::fireworks(), geo);
  bool sawWillow = false;
  for (double t = 0; t < 60 && !sawWillow; t += 5) {
    const Pre pre = built.inst.pre(t);
    for (int i = 0; i < 8; ++i) {
      const auto& s = pre[static_cast<std::size_t>(i)];
      if (s[5] != 2) continue;
      sawWillow = true;
      SCOPED_TRACE(::testing::Message() << "slot " << i << " cycle " << s[9]);
      const double show = std::fmod(std::fmod(s[9], 6) + 6, 6);
      const double burst = 0.625 * i + 5 * s[9] + s[2];
      const int l = 7, a = 160 * i + 2 * l;
      const double life = 2.4 + 0.8 * hash3(l + 131 * i, show, 8);
      const auto alpha = [&](double at) {
        const Pre p = built.inst.pre(at);
        return static_cast<double>(built.inst.col(a, at, &p)[3]);
      };
      EXPECT_EQ(alpha(burst - 0.01), 0);
      EXPECT_NEAR(alpha(burst + 1e-6), 1, 1e-4);
      EXPECT_NEAR(alpha(burst + life - 1e-9), 0, 1e-3);
      EXPECT_EQ(alpha(burst + life + 1e-3), 0);
      // Gold, and in the last 30 % of life either the plain fade or a tenth of it.
      const Pre p = built.inst.pre(burst + 0.2);
      const Float4 col = built.inst.col(a, burst + 0.2, &p);
      const auto gold = Colors::rgb("#FFC24D");
      EXPECT_EQ(col[1], gold[1]);
      int dim = 0, full = 0;
      for (int step = 0; step < 60; ++step) {
        const double tau = 0.72 * life + step * 0.2 * life / 60;
        const double plain = std::pow(1 - tau / life, 0.55);
        const double seen = alpha(burst + tau);
        if (std::abs(seen - plain) < 1e-5)
          ++full;
        else if (std::abs(seen - 0.1 * plain) < 1e-5)
          ++dim;
        else
          ADD_FAILURE() << "alpha " << seen << " at tau " << tau;
      }
      EXPECT_GT(dim, 0);
      EXPECT_GT(full, 0);
      break;
    }
  }
  EXPECT_TRUE(sawWillow);
}

TEST(FireworksEffect, ShowRepeatsEveryThirtySeconds) {
  const auto built = build(Effects::fireworks(), canvas(700, 500));
  for (const double t : {3.1, 12.77, 26.5}) {
    SCOPED_TRACE(t);
    const auto a = testing::frame(built.inst, t);
    const auto b = testing::frame(built.inst, t + 30);
    ASSERT_EQ(a.size(), b.size());
    int visible = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      for (std::size_t f = 0; f < 9; ++f) ASSERT_NEAR(a[i][f], b[i][f], 2e-3) << i << " " << f;
      if (a[i][1] != 0 || a[i][2] != 0 || a[i][3] != 0 || a[i][4] != 0) ++visible;
    }
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, 1360);
  }
}

}  // namespace
}  // namespace marquo
