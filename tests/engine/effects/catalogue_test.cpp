// The particle effects as the renderer meets them: catalogue entries, instance counts by
// canvas, valid kinds, no state between frames, and what a failed bake leaves.
#include <gtest/gtest.h>

#include "engine/effects/effects.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::build;
using testing::canvas;
using testing::frame;

TEST(EffectCatalogue, ParticleEffectsAreListedWithTheirFields) {
  const auto& defs = Effects::defs();
  for (const char* key : {"star", "heart", "rain", "snow"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(defs.count(key), 1u);
    EXPECT_EQ(static_cast<bool>(defs.find(key)->second.field), std::string(key) == "snow");
    EXPECT_EQ(Effects::front().count(key), 0u);
  }
  EXPECT_EQ(&Effects::star(), &Effects::star());  // one Def, made once
}

TEST(EffectCatalogue, InstanceCountsFollowTheCanvasArea) {
  struct Case {
    const char* key;
    double w, h;
    int n;
  };
  // 400 x 300 has an area ratio below the floor of 0.6, 1280 x 720 above the ceiling of 3,
  // 640 x 480 gives 1.0089.
  const Case cases[] = {
      {"star", 400, 300, 55},   {"star", 1280, 720, 271}, {"star", 640, 480, 92},   {"heart", 400, 300, 18},
      {"heart", 1280, 720, 90}, {"heart", 640, 480, 30},  {"rain", 400, 300, 180},  {"rain", 1280, 720, 900},
      {"rain", 640, 480, 300},  {"snow", 400, 300, 72},   {"snow", 1280, 720, 360}, {"snow", 640, 480, 121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.w));
    const auto built = build(Effects::defs().find(c.key)->second, canvas(c.w, c.h));
    EXPECT_EQ(built.inst.n, c.n);
    ASSERT_TRUE(built.inst.kindOf);
    EXPECT_EQ(built.inst.kindOf->size(), static_cast<std::size_t>(c.n));
    for (const int k : *built.inst.kindOf) {
      ASSERT_GE(k, 0);
      ASSERT_LT(static_cast<std::size_t>(k), built.kinds.size());
    }
  }
}

TEST(EffectCatalogue, FramesDependOnTimeAloneAndLayoutsOnTheSeed) {
  for (const char* key : {"star", "heart", "rain", "snow"}) {
    SCOPED_TRACE(key);
    const Def& def = Effects::defs().find(key)->second;
    const auto once = build(def, canvas(800, 500));
    const auto twice = build(def, canvas(800, 500));
    const auto at10 = frame(once.inst, 10);
    EXPECT_NE(at10, frame(once.inst, 5));
    EXPECT_EQ(frame(once.inst, 10), at10);
    EXPECT_EQ(frame(twice.inst, 10), at10);
    EXPECT_EQ(frame(twice.inst, 2.45), frame(once.inst, 2.45));
  }
}

// A failed bake hands the effect an atlas without cells; reading anchors from it would index
// missing cells, so the effect draws nothing instead.
TEST(EffectCatalogue, AtlasWithoutCellsBuildsTheEmptyProgram) {
  for (const char* key : {"star", "heart", "rain", "snow"}) {
    SCOPED_TRACE(key);
    const Def& def = Effects::defs().find(key)->second;
    const Geo geo = canvas(800, 500);
    EXPECT_EQ(def.build(geo, Baked{}, std::nullopt, std::nullopt).n, 0);
    // One cell short is as bad as none.
    auto kinds = def.kinds(geo, std::nullopt);
    kinds.pop_back();
    const Inst short_ = def.build(geo, testing::bakedFor(kinds), std::nullopt, std::nullopt);
    EXPECT_EQ(short_.n, 0);
    EXPECT_EQ(short_.xf(0, 1, nullptr), HIDE);
  }
}

}  // namespace
}  // namespace marquo
