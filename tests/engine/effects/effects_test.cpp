/*
 * Pins what the effects have in common, from the layout of the field uniforms to the arithmetic
 * that hashes, blends, places and wraps values. The tests call these functions directly with fixed
 * numbers and need no atlas, canvas or renderer. They share no state, so their order does not
 * matter.
 */
#include "engine/effects/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace marquo {
namespace {

// Offsets are counted in bytes, so a member inserted, resized or moved ahead of v1 or c0 fails
// here even though the C++ still compiles.
TEST(EffectModel, FieldUniformsIsTheShadersBlock) {
  EXPECT_EQ(sizeof(FieldUniforms), 128u);
  EXPECT_EQ(offsetof(FieldUniforms, kind), 0u);
  EXPECT_EQ(offsetof(FieldUniforms, pad), 4u);
  EXPECT_EQ(offsetof(FieldUniforms, v1), 32u);
  EXPECT_EQ(offsetof(FieldUniforms, c0), 48u);
  EXPECT_EQ(FieldUniforms{}, FieldUniforms{});
}

TEST(EffectModel, HashOfThreeNumbersFollowsItsFormula) {
  const auto fract = [](double v) { return v - std::floor(v); };
  EXPECT_EQ(hash3(0, 0, 0), fract(std::sin(1.3) * 43758.5453));
  // Integers as the effects pass them; the sum is taken in the written order.
  for (const auto& [x, y, z] :
       {std::array{3.0, 1.0, 0.0}, std::array{17.0, -1.0, 5.0}, std::array{449.0, 12.0, 22.0}}) {
    SCOPED_TRACE(x);
    const double h = hash3(x, y, z);
    // The comparison is exact because the factor 43758.5453 magnifies the slightest rounding
    // difference in the sine before the fraction is taken.
    EXPECT_EQ(h, fract(std::sin(x * 127.1 + y * 311.7 + z * 74.7 + 1.3) * 43758.5453));
    EXPECT_GE(h, 0.0);
    EXPECT_LT(h, 1.0);
  }
}

TEST(EffectModel, MixBlendsComponentwise) {
  EXPECT_EQ(mix3({0, 1, 0.5}, {1, 0, 0.5}, 0.25), (Double3{0.25, 0.75, 0.5}));
  EXPECT_EQ(mix3({0.2, 0.4, 0.6}, {1, 1, 1}, 0), (Double3{0.2, 0.4, 0.6}));
}

TEST(EffectModel, EmptyProgramHidesEverything) {
  EXPECT_EQ(EMPTY.n, 0);
  EXPECT_FALSE(EMPTY.kindOf.has_value());
  EXPECT_FALSE(EMPTY.kind);
  EXPECT_FALSE(EMPTY.pre);
  // The functions must be callable although n is 0, and must not read the null Pre.
  EXPECT_EQ(EMPTY.xf(0, 3.5, nullptr), HIDE);
  EXPECT_EQ(EMPTY.col(0, 3.5, nullptr), HIDE);
}

TEST(EffectModel, FrontSetAndCatalogueKeys) {
  EXPECT_EQ(Effects::front(), (std::set<std::string, std::less<>>{"confetti", "marquee"}));
  // Whatever effects are linked in, the catalogue holds only listed keys, and never "none".
  for (const auto& [key, def] : Effects::defs()) {
    SCOPED_TRACE(key);
    EXPECT_NE(std::find(Effects::KEYS.begin(), Effects::KEYS.end(), key), Effects::KEYS.end());
    EXPECT_TRUE(def.kinds);
    EXPECT_TRUE(def.build);
  }
  for (const std::string_view key : {"none", "", "Star", "stars"}) {
    EXPECT_EQ(Effects::defs().count(key), 0u) << key;
  }
}

TEST(EffectModel, PlaceLandsTheAnchorOnTheTarget) {
  // Rotating and scaling the anchor's cell offset by the transform's matrix, then adding the
  // translation, must give the target point back.
  for (const auto& [angle, scale] : {std::pair{0.0, 1.0}, {0.7, 1.3}, {-2.1, 0.5}}) {
    const double ax = 14.5, ay = 6.25;
    const Float4 f = Effects::place(100, 40, angle, scale, ax, ay);
    const auto xf = [&f](std::size_t k) { return static_cast<double>(f[k]); };
    EXPECT_NEAR(xf(0) * ax - xf(1) * ay + xf(2), 100, 1e-4);
    EXPECT_NEAR(xf(1) * ax + xf(0) * ay + xf(3), 40, 1e-4);
    EXPECT_NEAR(std::hypot(xf(0), xf(1)), scale, 1e-6);
  }
  // With four arguments the last two are the anchor, not angle and scale: 10 - 3 = 7 and 20 - 4 =
  // 16, unturned at scale 1.
  EXPECT_EQ(Effects::place(10, 20, 3, 4), (Float4{1, 0, 7, 16}));
  EXPECT_EQ(Effects::place(10, 20, 0, 1, 3, 4), (Float4{1, 0, 7, 16}));
}

TEST(EffectModel, WrapKeepsValuesInsideTheSpan) {
  struct Case {
    double v, margin, span, expected;
  };
  // Results lie from -margin up to, but not including, span - margin. With margin 20 and span 140,
  // -20.5 becomes -0.5 from the lower end, wraps to 139.5 and lands on 119.5, while 120 is already
  // the excluded end and returns to -20.
  for (const Case& c : {Case{-20, 20, 140, -20}, Case{-20.5, 20, 140, 119.5}, Case{119.5, 20, 140, 119.5},
                        Case{120, 20, 140, -20}, Case{500, 0, 100, 0}, Case{-1, 40, 80, -1}}) {
    SCOPED_TRACE(c.v);
    EXPECT_DOUBLE_EQ(Effects::wrap(c.v, c.margin, c.span), c.expected);
  }
}

}  // namespace
}  // namespace marquo
