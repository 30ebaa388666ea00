#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/content/colors.h"
#include "engine/effects/effects.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::canvas;
constexpr double PI = std::numbers::pi;

FieldUniforms stageAt(const Geo& geo, double t) {
  return Effects::stage().field(geo, t, std::nullopt, std::nullopt);
}

TEST(StageEffect, BeamsStandOnTheirBasesAndSway) {
  const Geo geo = canvas(1000, 600);
  const FieldUniforms u = stageAt(geo, 0);
  EXPECT_EQ(u.kind, 1);
  EXPECT_EQ(u.pad, 0);
  EXPECT_EQ(u.size, (std::array<float, 2>{1000, 600}));
  EXPECT_EQ(u.v0, (Float4{140, 380, 620, 860}));
  // At t = 0 the beams have not converged: pi/2 + 0.55 sin(1.7 i).
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(u.v1[i], PI / 2 + 0.55 * std::sin(1.7 * static_cast<double>(i)), 1e-6) << i;
  }
  EXPECT_EQ(u.c4, (Float4{}));
  // Later, before the convergence pulse, beam 2 sways at its own rate 0.49.
  const double t = 5.5;
  EXPECT_NEAR(stageAt(geo, t).v1[2], PI / 2 + 0.55 * std::sin(3.4 + PI * 0.49 * t), 1e-6);
}

TEST(StageEffect, BeamsSwingTogetherOntoTheMiddle) {
  const Geo geo = canvas(1000, 600);
  const double bases[] = {140, 380, 620, 860};
  // A quarter into the 9 s period the convergence is 1: each beam points from its base at the
  // point half way across and 0.55 h down.
  const FieldUniforms on = stageAt(geo, 2.25);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(on.v1[i], std::atan2(330, 500 - bases[i]), 1e-5) << i;
  }
  // In the second half of the period the beams only sway.
  for (const double t : {4.5, 6.0, 8.99, 13.5 + 0.01}) {
    const FieldUniforms u = stageAt(geo, t);
    for (std::size_t i = 0; i < 4; ++i) {
      const double rate = 0.35 + 0.07 * static_cast<double>(i);
      EXPECT_NEAR(u.v1[i], PI / 2 + 0.55 * std::sin(1.7 * static_cast<double>(i) + PI * rate * t), 1e-5)
          << t << " " << i;
    }
  }
}

TEST(StageEffect, PaletteChangesEveryEightSeconds) {
  const Geo geo = canvas(800, 500);
  const std::array<std::array<const char*, 4>, 3> palettes{{
      {"#FF4FE0", "#3DFFD0", "#FFD60A", "#6F8CFF"},
      {"#2AA8FF", "#FF4438", "#2AA8FF", "#FF4438"},
      {"#FFFFFF", "#FF9234", "#FF9234", "#FFFFFF"},
  }};
  struct Case {
    double t;
    std::size_t palette;
  } cases[] = {{0, 0}, {7.99, 0}, {8, 1}, {16, 2}, {24, 0}, {33, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const FieldUniforms u = stageAt(geo, c.t);
    const Float4* colours[] = {&u.c0, &u.c1, &u.c2, &u.c3};
    for (std::size_t i = 0; i < 4; ++i) {
      const auto rgb = Colors::rgb(palettes[c.palette][i]);
      EXPECT_EQ(*colours[i], (Float4{rgb[0], rgb[1], rgb[2], 0})) << i;
    }
  }
}

TEST(AuroraEffect, CarriesOnlyTheSizeAndTheTime) {
  const Geo geo = canvas(1280, 720);
  for (const double t : {0.0, 12.5, 3600.25}) {
    const FieldUniforms u = Effects::aurora().field(geo, t, std::nullopt, std::nullopt);
    FieldUniforms expected;
    expected.kind = 2;
    expected.size = {1280, 720};
    expected.v0 = {static_cast<float>(t), 0, 0, 0};
    EXPECT_EQ(u, expected) << t;
  }
}

TEST(FieldOnlyEffects, HaveNoSpritesAndNoInstances) {
  for (const char* key : {"stage", "aurora"}) {
    SCOPED_TRACE(key);
    const Def& def = Effects::defs().at(key);
    EXPECT_TRUE(def.field);
    EXPECT_TRUE(def.kinds(canvas(800, 500), std::nullopt).empty());
    EXPECT_EQ(def.build(canvas(800, 500), Baked{}, std::nullopt, std::nullopt).n, 0);
  }
  for (const char* key : {"fireworks", "confetti", "eq", "marquee", "matrix"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(Effects::defs().contains(key));
    EXPECT_FALSE(Effects::defs().at(key).field);
    // A failed bake leaves no cells: the effect then draws nothing.
    EXPECT_EQ(Effects::defs().at(key).build(canvas(800, 500), Baked{}, std::nullopt, std::nullopt).n, 0);
  }
}

}  // namespace
}  // namespace marquo
