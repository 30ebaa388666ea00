#include <gtest/gtest.h>

#include <future>

#include "tests/engine/core/board_fixture.h"

namespace marquo::testing {
namespace {

class GpuEffectCache : public GpuBoard {
 protected:
  FrameState frame(Renderer& renderer, const std::string& effect) {
    FrameState st = frameOf(stillBlock("HI"), renderer);
    st.block->effect = effect;
    st.look->block.effect = effect;
    return st;
  }
  Geometry geometry(Renderer& renderer, const FrameState& st) { return *renderer.geometry(st); }
};

TEST_F(GpuEffectCache, AnUnchangedEffectIsResolvedOnce) {
  Renderer renderer(sShared, 320, 180, 2);
  const FrameState st = frame(renderer, "star");
  const Geometry g = geometry(renderer, st);
  renderer.effect("star", g, st);
  ASSERT_TRUE(renderer.fx);
  const auto used = renderer.atlases.hits() + renderer.atlases.misses();
  const auto* inst = &renderer.fx->inst;
  renderer.effect("star", g, st);
  EXPECT_EQ(renderer.atlases.hits() + renderer.atlases.misses(), used);
  EXPECT_EQ(&renderer.fx->inst, inst);
  renderer.effect("nothing such", g, st);
  EXPECT_FALSE(renderer.fx);
}

// Regression: the plane scale reaches the effects through the cached geometry, whose key leaves
// it out (it is no input of the layout), so a change of the plane scale alone kept the sky's
// aeroplane at its old size.
TEST_F(GpuEffectCache, APlaneScaleChangeAloneResizesTheSkysAeroplane) {
  Renderer renderer(sShared, 320, 180, 2);
  FrameState st = frame(renderer, "sky");
  renderer.effect("sky", *renderer.geometry(st), st);
  ASSERT_TRUE(renderer.fx);
  EXPECT_EQ(renderer.fx->geo.plane, 1);
  const std::string before = renderer.fx->key;
  st.look->planeScale = 2.2;
  renderer.effect("sky", *renderer.geometry(st), st);
  ASSERT_TRUE(renderer.fx);
  EXPECT_EQ(renderer.fx->geo.plane, 2.2);
  EXPECT_NE(renderer.fx->key, before) << "a new atlas with the larger aeroplane";
}

TEST_F(GpuEffectCache, BackgroundBakesLandBeforeTheyDraw) {
  Renderer renderer(sShared, 320, 180, 2);
  renderer.asyncBake = true;
  FrameState st = frame(renderer, "rain");
  const Geometry g = geometry(renderer, st);
  // The queue is held up until both misses are in, so the bake cannot land between them.
  std::promise<void> go;
  renderer.bakeQueue->submit([wait = go.get_future().share()] { wait.wait(); });
  renderer.effect("rain", g, st);
  EXPECT_FALSE(renderer.fx);
  renderer.effect("rain", g, st);  // a second miss queues no second job
  EXPECT_EQ(renderer.baking.size(), 1u);
  go.set_value();
  renderer.drainBakes();
  EXPECT_EQ(renderer.inbox->items.size(), 1u);
  renderer.effect("rain", g, st);
  ASSERT_TRUE(renderer.fx);
  EXPECT_TRUE(renderer.baking.empty());

  // Another effect: nothing is drawn until its own atlas lands.
  renderer.effect("snow", g, st);
  EXPECT_FALSE(renderer.fx);
  renderer.drainBakes();
  renderer.effect("snow", g, st);
  ASSERT_TRUE(renderer.fx);
  EXPECT_EQ(renderer.fx->key.rfind("snow|", 0), 0u);
}

TEST_F(GpuEffectCache, TheSkyKeepsDrawingWhileItsNewWeatherBakes) {
  Renderer renderer(sShared, 320, 180, 2);
  renderer.asyncBake = true;
  FrameState st = frame(renderer, "sky");
  st.look->weather = WeatherPlan(WeatherKind::clear, std::nullopt, -1000000);
  const Geometry g = geometry(renderer, st);
  renderer.effect("sky", g, st);
  renderer.drainBakes();
  renderer.effect("sky", g, st);
  ASSERT_TRUE(renderer.fx);
  const std::string before = renderer.fx->key;

  st.look->weather = WeatherPlan(WeatherKind::rain, WeatherKind::clear, 5);
  renderer.effect("sky", g, st);
  ASSERT_TRUE(renderer.fx);
  EXPECT_EQ(renderer.fx->key, before);
  renderer.drainBakes();
  renderer.effect("sky", g, st);
  EXPECT_NE(renderer.fx->key, before);
}

// Each plane scale is an atlas of its own (the aeroplane is sized by it); the ninth evicts the
// least recently used of the others.
TEST_F(GpuEffectCache, EightAtlasesAreKeptAndThePlaneScaleIsPartOfTheKey) {
  Renderer renderer(sShared, 320, 180, 2);
  const FrameState st = frame(renderer, "star");
  Geometry g = geometry(renderer, st);
  std::vector<std::string> keys;
  for (int i = 0; i < 9; ++i) {
    g.planeScale = 1 + 0.25 * i;
    renderer.effect("star", g, st);
    keys.push_back(renderer.fx->key);
  }
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 9u);
  EXPECT_EQ(renderer.atlases.size(), 8u);
  EXPECT_FALSE(renderer.atlases.contains(keys[0]));
  EXPECT_TRUE(renderer.atlases.contains(keys[8]));
}

TEST_F(GpuEffectCache, InstancesWithoutABakedCellAreHidden) {
  Renderer renderer(sShared, 320, 180, 2);
  const FrameState st = frame(renderer, "star");
  draw(renderer, st);
  ASSERT_TRUE(renderer.fx);
  const int n = renderer.fx->inst.n;
  ASSERT_GT(n, 2);
  const auto cells = static_cast<int>(renderer.fx->baked.rects.size());
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant ? "short kind list" : "kind past the cells");
    renderer.fx->inst.kind = nullptr;
    renderer.fx->inst.kindOf.reset();
    if (variant == 0) {
      renderer.fx->inst.kind = [cells](int i, double, const Pre*) { return i == 0 ? cells : 0; };
    } else {
      renderer.fx->inst.kindOf = std::vector<int>(1, 0);
    }
    draw(renderer, st);
    const auto* written = static_cast<const InstU*>(renderer.ring[renderer.ringAt]->contents());
    EXPECT_EQ(written[variant == 0 ? 0 : 1].xf, HIDE);
    EXPECT_EQ(written[variant == 0 ? 0 : 1].cell, HIDE);
    if (variant == 0) {  // the next draws the drawn part of the first cell
      EXPECT_EQ(written[1].cell, renderer.fx->drawn[0]);
    }
  }
}

TEST_F(GpuEffectCache, InstanceBuffersComeFromARingOfThree) {
  Renderer renderer(sShared, 32, 18, 1);
  std::vector<gpu::Buffer*> got;
  for (int i = 0; i < 4; ++i) got.push_back(renderer.nextBuffer(5000).get());
  ASSERT_EQ(renderer.ring.size(), 3u);
  for (const auto& buffer : renderer.ring) EXPECT_EQ(buffer->length(), 5000u);
  EXPECT_EQ(got[3], got[0]);
  EXPECT_NE(got[1], got[0]);
  EXPECT_GE(renderer.nextBuffer(9000)->length(), 9000u);  // grown by doubling when too short
}

}  // namespace
}  // namespace marquo::testing
