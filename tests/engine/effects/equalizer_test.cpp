/*
 * Checks the equalizer's 28 bands of stacked segments, each band topped by a peak cap. A frame
 * starts with pre, which turns the time into one list of bar heights and one of peak heights; xf
 * and col then read those lists to place and colour each instance. Instances run band by band,
 * from the bottom segment up with the cap last, and the index arithmetic in these tests relies on
 * that order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/colors.h"
#include "engine/effects/effects.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::build;
using testing::canvas;

TEST(EqualizerEffect, BandsRowsAndCapsFollowTheCanvas) {
  const auto built = build(Effects::eq(), canvas(68 + 28 * 30, 700));
  // d = ceil(0.66 * 700 / 14) = 33: 34 segments and a cap per band.
  ASSERT_EQ(built.inst.n, 28 * 35);
  EXPECT_EQ(built.kindOf(0), 0);
  EXPECT_EQ(built.kindOf(33), 0);
  // Index 34 is the first band's cap, after segments 0 to 33; index 35 begins the second band.
  EXPECT_EQ(built.kindOf(34), 1);
  EXPECT_EQ(built.kindOf(35), 0);
  EXPECT_NEAR(built.kinds[0].r - built.kinds[0].l, 0.72 * 30, 1e-9);
  EXPECT_NEAR(built.kinds[0].b - built.kinds[0].t, 10, 1e-9);
  EXPECT_NEAR(built.kinds[1].b - built.kinds[1].t, 4, 1e-9);
  // Here d = ceil(0.66 * 140 / 14) = ceil(6.6) = 7, so a band has 8 segments and a cap.
  EXPECT_EQ(build(Effects::eq(), canvas(800, 140)).inst.n, 28 * (7 + 2));
}

TEST(EqualizerEffect, BarsAndPeaksStayWithinTheirBounds) {
  const double w = 1000, h = 600;
  const auto built = build(Effects::eq(), canvas(w, h));
  // Undoes the count: a band holds d + 1 segments and one cap, so d is two less than its
  // instances. At 600 px high d is 29 and e is 31.
  const int e = built.inst.n / 28, d = e - 2;
  for (double t = 0; t < 120; t += 0.173) {
    const Pre pre = built.inst.pre(t);
    ASSERT_EQ(pre.size(), 2u);
    for (int b = 0; b < 28; ++b) {
      const double bar = pre[0][static_cast<std::size_t>(b)];
      const double peak = pre[1][static_cast<std::size_t>(b)];
      ASSERT_GE(bar, 0);
      ASSERT_LE(bar, 0.66 * h + 1e-9);
      ASSERT_GE(peak, 0);
      ASSERT_LE(peak, 0.66 * h + 1e-9);
      for (int row = 0; row <= d + 1; ++row) {
        const int i = b * e + row;
        const Float4 xf = built.inst.xf(i, t, &pre);
        const Float4 col = built.inst.col(i, t, &pre);
        if (row == d + 1) {
          // Adding the anchor to the translation gives the landing point only because these
          // sprites are neither turned nor scaled.
          const double y = static_cast<double>(xf[3]) + built.baked.ay[1];
          ASSERT_NEAR(y, h - 10 - peak, 1e-3);
          ASSERT_EQ(col[3], 0.9f);
          continue;
        }
        // The comparison is strict, so a bar of height 0 lights nothing, and one of 30 lights rows
        // 0 to 2 (0, 14 and 28) but not row 3 at 42.
        const bool lit = bar > 14 * row;
        ASSERT_EQ(xf == HIDE, !lit) << "band " << b << " row " << row << " at " << t;
        ASSERT_EQ(col[3], lit ? 0.62f : 0.f);
        // A hidden segment has no position to check.
        if (!lit) continue;
        const double x = static_cast<double>(xf[2]) + built.baked.ax[0];
        const double y = static_cast<double>(xf[3]) + built.baked.ay[0];
        ASSERT_NEAR(x, 34 + (w - 68) / 28 * (b + 0.5), 1e-3);
        ASSERT_NEAR(y, h - 11 - 14 * row, 1e-3);
        // The outer segments must keep clear of the 34 px margins by their edges, not just their
        // centres.
        ASSERT_GE(x - 0.72 * (w - 68) / 28 / 2, 34 - 1e-3);
        ASSERT_LE(x + 0.72 * (w - 68) / 28 / 2, w - 34 + 1e-3);
      }
    }
  }
}

TEST(EqualizerEffect, LevelsDependOnTimeAlone) {
  // Frames evaluated out of order, or by a program built again, show the same bands.
  const auto first = build(Effects::eq(), canvas(900, 500));
  const auto again = build(Effects::eq(), canvas(900, 500));
  const auto at12 = testing::frame(first.inst, 12.4);
  // The result is dropped on purpose: a level or peak carried over from this frame would alter the
  // next reading at 12.4.
  testing::frame(first.inst, 3.0);
  EXPECT_EQ(testing::frame(first.inst, 12.4), at12);
  EXPECT_EQ(testing::frame(again.inst, 12.4), at12);
  EXPECT_NE(testing::frame(first.inst, 12.9), at12);
}

TEST(EqualizerEffect, SegmentsTurnFromGreenThroughYellowToRed) {
  const double h = 700;
  const auto built = build(Effects::eq(), canvas(1000, h));
  // Bars as tall as the board exceed what pre yields, which lights the top row too, so its colour
  // can be read.
  const Pre loud{std::vector<double>(28, h), std::vector<double>(28, 0)};
  const auto colour = [](const char* text) {
    const auto c = Colors::rgb(text);
    return Double3{c[0], c[1], c[2]};
  };
  const Double3 green = colour("#4DFF7A"), yellow = colour("#FFD60A"), red = colour("#FF4438");
  const Float4 bottom = built.inst.col(0, 0, &loud);
  // The colour runs in two ramps that meet at q = 0.55. The bottom segment has q = 11 / 616, about
  // 0.018, which is 0.032 of the way from green to yellow.
  const double q0 = 11 / (0.88 * h) / 0.55;
  EXPECT_NEAR(bottom[0], green[0] + (yellow[0] - green[0]) * q0, 1e-6);
  // Row 44 of 14 px would be past 0.88 * h; rows that high are clamped to red. The top row 33
  // sits at q = 473 / 616.
  const double q = (11 + 14 * 33) / (0.88 * h);
  const Float4 top = built.inst.col(33, 0, &loud);
  EXPECT_NEAR(top[1], yellow[1] + (red[1] - yellow[1]) * (q - 0.55) / 0.45, 1e-6);
  // A silent band's cap rests 10 px above the bottom edge.
  const Float4 cap = built.inst.xf(34, 0, &loud);
  EXPECT_NEAR(static_cast<double>(cap[3]) + built.baked.ay[1], h - 10, 1e-4);
}

TEST(EqualizerEffect, NarrowBoardStillMakesProperSprites) {
  // A board narrower than its two 34 px margins gives bars of no width, not inverted boxes.
  for (const Kind& kind : Effects::eq().kinds(canvas(50, 300), std::nullopt)) {
    EXPECT_LE(kind.l, 0);
    EXPECT_GE(kind.r, 0);
  }
}

}  // namespace
}  // namespace marquo
