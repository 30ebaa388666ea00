/*
 * Checks the marquee at two levels: the static functions that place and light bulbs, then the
 * instances the effect builds from them. onRoundRect is first tested against hand-worked points
 * and marqueeLit against written-out patterns. The later tests then take those two functions as
 * the reference for the built frames. Instances come in pairs, body at 2 * bulb and glow at 2 *
 * bulb + 1, so the instance count is twice the bulb count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/content/colors.h"
#include "engine/effects/effects.h"
#include "engine/effects/marquee.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::build;
using testing::canvas;
constexpr double PI = std::numbers::pi;

// The bulb count is six times the rounded P/180, here 6 * 20 = 120, and never drops below six for
// these small boards. A side of 20 is less than the two 15 px insets together, so it also covers
// an outline with no room left.
TEST(MarqueeEffect, BulbCountFollowsThePerimeterInSixes) {
  EXPECT_TRUE(Effects::front().contains("marquee"));
  // 1200 x 700: W' 1170, H' 670, r 48, P = 3680 - 384 + 96*pi = 3597.6, P/180 = 19.99.
  EXPECT_EQ(build(Effects::marquee(), canvas(1200, 700)).inst.n, 2 * 120);
  for (const double side : {60.0, 40.0, 20.0}) {
    SCOPED_TRACE(side);
    EXPECT_EQ(build(Effects::marquee(), canvas(side, side)).inst.n, 2 * 6);
  }
}

// The distance from p to the outline of the rounded rectangle (x, y, w, h, r).
double offOutline(Double2 p, double x, double y, double w, double h, double r) {
  // Clamping gives the nearest point of the core rectangle, which lies r inside the outline. A
  // point outside that core is then exactly r from it when it is on the outline, on edges and
  // corners alike. The clamp needs w and h of at least 2r.
  const double cx = std::clamp(p[0], x + r, x + w - r);
  const double cy = std::clamp(p[1], y + r, y + h - r);
  const double inner = std::hypot(p[0] - cx, p[1] - cy);
  if (inner > 0) return std::abs(inner - r);
  // On the straight middle: the distance to the nearest edge.
  return std::min({p[0] - x, x + w - p[0], p[1] - y, y + h - p[1]});
}

// Distance starts where the top edge leaves the top-left corner, at (x + r, y), and runs
// clockwise. Half the perimeter therefore ends at the diagonally opposite point, (1137, 685). The
// last two cases check that the walk closes on its start and that a rounding error just past the
// end does no harm.
TEST(MarqueeEffect, OutlineWalkStaysOnTheRoundedRectangle) {
  const double x = 15, y = 15, w = 1170, h = 670, r = 48;
  const double perimeter = 2 * (w + h) - 8 * r + 2 * PI * r;
  struct Case {
    double s;
    Double2 at;
  } cases[] = {
      {0, {63, 15}},
      {w - 2 * r, {1137, 15}},
      {w - 2 * r + PI * r / 2, {1185, 63}},
      {w - 2 * r + PI * r / 2 + (h - 2 * r) / 2, {1185, 350}},
      {perimeter / 2, {1137, 685}},
      {perimeter - PI * r / 2 - 10, {15, 73}},
      {perimeter, {63, 15}},
      {perimeter + 1e-7, {63, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    const Double2 p = Effects::onRoundRect(c.s, x, y, w, h, r);
    EXPECT_NEAR(p[0], c.at[0], 1e-6);
    EXPECT_NEAR(p[1], c.at[1], 1e-6);
  }
  // Walking on in 1 px steps moves 1 px at a time, clockwise, and never leaves the outline.
  Double2 last = Effects::onRoundRect(0, x, y, w, h, r);
  // On a corner the straight distance between two points 1 px of arc apart is slightly under 1, by
  // about 0.00002 at radius 48, which the 1e-3 tolerance allows.
  for (double s = 1; s <= perimeter; s += 1) {
    const Double2 p = Effects::onRoundRect(s, x, y, w, h, r);
    ASSERT_NEAR(std::hypot(p[0] - last[0], p[1] - last[1]), 1, 1e-3) << s;
    ASSERT_LT(offOutline(p, x, y, w, h, r), 1e-6) << s;
    last = p;
  }
}

// The times visit four patterns of four seconds each and return to the first at 16. At 11.99 the
// fill reaches 120 * 0.9975 * 1.05 = 125.7, past the last bulb, so the whole ring is lit before
// the pattern changes.
TEST(MarqueeEffect, ChasePatternsLightTheirBulbs) {
  const int n = 120;
  struct Case {
    double t;
    std::function<bool(int)> lit;
  } cases[] = {
      {0, [](int i) { return i % 3 == 0; }},
      {0.15, [](int i) { return i % 3 == 2; }},  // stepped once: (i + 1) % 3 == 0
      {4, [](int i) { return i % 2 == 0; }},
      {4.4, [](int i) { return i % 2 == 1; }},
      {8, [](int i) { return i == 0; }},
      {10, [](int i) { return i <= 63; }},  // half way: 120 * 0.5 * 1.05 = 63
      {11.99, [](int i) { return i < 120; }},
      {12, [](int i) { return i % 3 != 0; }},
      {16, [](int i) { return i % 3 == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    for (int i = 0; i < n; ++i) ASSERT_EQ(Effects::marqueeLit(i, n, c.t), c.lit(i)) << i;
  }
}

TEST(MarqueeEffect, TimesBeyondTheIntegerRangeStillChase) {
  // 2^60 seconds is a whole number of every step, so it lights as t = 0 does; larger and
  // non-finite times give some pattern without converting out of range.
  const double far = 1152921504606846976.0;
  for (int i = 0; i < 120; ++i) EXPECT_EQ(Effects::marqueeLit(i, 120, far), i % 3 == 0) << i;
  // The results are ignored because no particular pattern is promised here; the calls only have to
  // return.
  for (double t :
       {1e300, -1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    Effects::marqueeLit(7, 120, t);
}

TEST(MarqueeEffect, LitBulbsGlowAndUnlitOnesStayDim) {
  const auto built = build(Effects::marquee(), canvas(1200, 700));
  const auto lit = Colors::rgb("#FFD38A"), unlit = Colors::rgb("#FFB347");
  // One time from each of the four patterns.
  for (const double t : {0.0, 4.4, 9.0, 13.3}) {
    const auto frame = testing::frame(built.inst, t);
    for (int bulb = 0; bulb < 120; ++bulb) {
      SCOPED_TRACE(::testing::Message() << "t " << t << " bulb " << bulb);
      // A frame entry holds the kind at 0, the transform at 1 to 4 and the colour with its alpha
      // at 5 to 8. A transform of four zeros means hidden, so an unlit bulb keeps a dim body but
      // loses its glow.
      const auto& body = frame[static_cast<std::size_t>(2 * bulb)];
      const auto& glow = frame[static_cast<std::size_t>(2 * bulb + 1)];
      const bool on = Effects::marqueeLit(bulb, 120, t);
      ASSERT_EQ(body[0], 0);
      ASSERT_EQ(glow[0], 1);
      ASSERT_FALSE(body[1] == 0 && body[2] == 0 && body[3] == 0 && body[4] == 0);
      ASSERT_EQ(glow[1] == 0 && glow[2] == 0 && glow[3] == 0 && glow[4] == 0, !on);
      ASSERT_EQ(body[8], on ? 1.f : 0.14f);
      ASSERT_EQ(body[5], on ? lit[0] : unlit[0]);
      ASSERT_EQ(body[6], on ? lit[1] : unlit[1]);
      if (on) {
        ASSERT_EQ(glow[8], 0.35f);
      }
      // The glow is centred on its bulb.
      if (on) {
        // Body and glow are different kinds with their own anchors, so their offsets can be
        // compared only after each anchor is added.
        ASSERT_NEAR(static_cast<double>(glow[3]) + built.baked.ax[1],
                    static_cast<double>(body[3]) + built.baked.ax[0], 1e-3);
      }
    }
  }
}

TEST(MarqueeEffect, BulbsSitEvenlyRoundTheInsetOutline) {
  const auto built = build(Effects::marquee(), canvas(1200, 700));
  const double perimeter = 2 * (1170 + 670) - 8 * 48 + 2 * PI * 48;
  for (int bulb = 0; bulb < 120; ++bulb) {
    const Float4 xf = built.inst.xf(2 * bulb, 0, nullptr);
    const Double2 at{static_cast<double>(xf[2]) + built.baked.ax[0],
                     static_cast<double>(xf[3]) + built.baked.ay[0]};
    // Neighbours are 3597.6 / 120 = 29.98 px apart along the outline. Bulb 30 is 899.4 px along,
    // still on the top edge, at x = 63 + 899.4 = 962.4.
    const Double2 expected = Effects::onRoundRect(bulb * perimeter / 120, 15, 15, 1170, 670, 48);
    EXPECT_NEAR(at[0], expected[0], 1e-3);
    EXPECT_NEAR(at[1], expected[1], 1e-3);
  }
}

}  // namespace
}  // namespace marquo
