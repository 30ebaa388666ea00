#include <gtest/gtest.h>

#include <future>

#include "engine/core/renderer_probe.h"
#include "tests/engine/core/board_fixture.h"

namespace marquo::testing {
namespace {

class GpuEffectCache : public GpuBoard {
 protected:
  FrameState frame(Renderer& renderer, const std::string& effect) {
    FrameState st = frameOf(stillBlock("HI"), renderer);
    st.block->effect = WireEnum<EffectKey>::read(effect);
    st.look->block.effect = st.block->effect;
    return st;
  }
  Geometry geometry(Renderer& renderer, const FrameState& st) { return *probeOf(renderer).geometryOf(st); }
};

TEST_F(GpuEffectCache, AnUnchangedEffectIsResolvedOnce) {
  Renderer renderer(sShared, 320, 180, 2);
  const FrameState st = frame(renderer, "star");
  const Geometry g = geometry(renderer, st);
  probeOf(renderer).resolveEffect("star", g, st);
  ASSERT_TRUE(probeOf(renderer).fx());
  // The atlas's bitmap is let go once its texture holds it.
  EXPECT_TRUE(probeOf(renderer).fx()->atlas);
  EXPECT_FALSE(probeOf(renderer).fx()->baked.image);
  const auto used = probeOf(renderer).atlases().cache().hits() + probeOf(renderer).atlases().cache().misses();
  const auto* inst = &probeOf(renderer).fx()->inst;
  probeOf(renderer).resolveEffect("star", g, st);
  EXPECT_EQ(probeOf(renderer).atlases().cache().hits() + probeOf(renderer).atlases().cache().misses(), used);
  EXPECT_EQ(&probeOf(renderer).fx()->inst, inst);
  probeOf(renderer).resolveEffect("nothing such", g, st);
  EXPECT_FALSE(probeOf(renderer).fx());
}

// Regression: the plane scale reaches the effects through the cached geometry, whose key leaves
// it out (it is no input of the layout), so a change of the plane scale alone kept the sky's
// aeroplane at its old size.
TEST_F(GpuEffectCache, APlaneScaleChangeAloneResizesTheSkysAeroplane) {
  Renderer renderer(sShared, 320, 180, 2);
  FrameState st = frame(renderer, "sky");
  probeOf(renderer).resolveEffect("sky", *probeOf(renderer).geometryOf(st), st);
  ASSERT_TRUE(probeOf(renderer).fx());
  EXPECT_EQ(probeOf(renderer).fx()->geo.plane, 1);
  const std::string before = probeOf(renderer).fx()->key;
  st.look->planeScale = 2.2;
  probeOf(renderer).resolveEffect("sky", *probeOf(renderer).geometryOf(st), st);
  ASSERT_TRUE(probeOf(renderer).fx());
  EXPECT_EQ(probeOf(renderer).fx()->geo.plane, 2.2);
  EXPECT_NE(probeOf(renderer).fx()->key, before) << "a new atlas with the larger aeroplane";
}

TEST_F(GpuEffectCache, BackgroundBakesLandBeforeTheyDraw) {
  Renderer renderer(sShared, 320, 180, 2);
  renderer.setAsyncBake(true);
  FrameState st = frame(renderer, "rain");
  const Geometry g = geometry(renderer, st);
  // The queue is held up until both misses are in, so the bake cannot land between them.
  std::promise<void> go;
  probeOf(renderer).atlases().queue().submit([wait = go.get_future().share()] { wait.wait(); });
  probeOf(renderer).resolveEffect("rain", g, st);
  EXPECT_FALSE(probeOf(renderer).fx());
  probeOf(renderer).resolveEffect("rain", g, st);  // a second miss queues no second job
  EXPECT_EQ(probeOf(renderer).atlases().baking(), 1u);
  go.set_value();
  renderer.drainBakes();
  EXPECT_EQ(probeOf(renderer).atlases().landed(), 1u);
  probeOf(renderer).resolveEffect("rain", g, st);
  ASSERT_TRUE(probeOf(renderer).fx());
  EXPECT_TRUE((probeOf(renderer).atlases().baking() == 0));
  EXPECT_FALSE(probeOf(renderer).fx()->baked.image);

  // Another effect: nothing is drawn until its own atlas lands.
  probeOf(renderer).resolveEffect("snow", g, st);
  EXPECT_FALSE(probeOf(renderer).fx());
  renderer.drainBakes();
  probeOf(renderer).resolveEffect("snow", g, st);
  ASSERT_TRUE(probeOf(renderer).fx());
  EXPECT_EQ(probeOf(renderer).fx()->key.rfind("snow|", 0), 0u);
}

TEST_F(GpuEffectCache, TheSkyKeepsDrawingWhileItsNewWeatherBakes) {
  Renderer renderer(sShared, 320, 180, 2);
  renderer.setAsyncBake(true);
  FrameState st = frame(renderer, "sky");
  st.look->weather = WeatherPlan(WeatherKind::clear, std::nullopt, -1000000);
  const Geometry g = geometry(renderer, st);
  probeOf(renderer).resolveEffect("sky", g, st);
  renderer.drainBakes();
  probeOf(renderer).resolveEffect("sky", g, st);
  ASSERT_TRUE(probeOf(renderer).fx());
  const std::string before = probeOf(renderer).fx()->key;

  st.look->weather = WeatherPlan(WeatherKind::rain, WeatherKind::clear, 5);
  probeOf(renderer).resolveEffect("sky", g, st);
  ASSERT_TRUE(probeOf(renderer).fx());
  EXPECT_EQ(probeOf(renderer).fx()->key, before);
  renderer.drainBakes();
  probeOf(renderer).resolveEffect("sky", g, st);
  EXPECT_NE(probeOf(renderer).fx()->key, before);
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
    probeOf(renderer).resolveEffect("star", g, st);
    keys.push_back(probeOf(renderer).fx()->key);
  }
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 9u);
  EXPECT_EQ(probeOf(renderer).atlases().cache().size(), 8u);
  EXPECT_FALSE(probeOf(renderer).atlases().cache().contains(keys[0]));
  EXPECT_TRUE(probeOf(renderer).atlases().cache().contains(keys[8]));
}

TEST_F(GpuEffectCache, InstancesWithoutABakedCellAreHidden) {
  Renderer renderer(sShared, 320, 180, 2);
  const FrameState st = frame(renderer, "star");
  draw(renderer, st);
  ASSERT_TRUE(probeOf(renderer).fx());
  const int n = probeOf(renderer).fx()->inst.n;
  ASSERT_GT(n, 2);
  const auto cells = static_cast<int>(probeOf(renderer).fx()->baked.rects.size());
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant ? "short kind list" : "kind past the cells");
    probeOf(renderer).changeFx()->inst.kind = nullptr;
    probeOf(renderer).changeFx()->inst.kindOf.reset();
    if (variant == 0) {
      probeOf(renderer).changeFx()->inst.kind = [cells](int i, double, const Pre*) {
        return i == 0 ? cells : 0;
      };
    } else {
      probeOf(renderer).changeFx()->inst.kindOf = std::vector<int>(1, 0);
    }
    draw(renderer, st);
    const auto* written = static_cast<const InstU*>(probeOf(renderer).lastInstances()->contents());
    EXPECT_EQ(written[variant == 0 ? 0 : 1].xf, HIDE);
    EXPECT_EQ(written[variant == 0 ? 0 : 1].cell, HIDE);
    if (variant == 0) {  // the next draws the drawn part of the first cell
      EXPECT_EQ(written[1].cell, probeOf(renderer).fx()->drawn[0]);
    }
  }
}

TEST_F(GpuEffectCache, InstanceBuffersComeFromARingOfThree) {
  Renderer renderer(sShared, 32, 18, 1);
  std::vector<gpu::Buffer*> got;
  for (int i = 0; i < 4; ++i) got.push_back(probeOf(renderer).effect().nextBuffer(5000).get());
  ASSERT_EQ(probeOf(renderer).instanceRing().size(), 3u);
  for (const auto& buffer : probeOf(renderer).instanceRing()) EXPECT_EQ(buffer->length(), 5000u);
  EXPECT_EQ(got[3], got[0]);
  EXPECT_NE(got[1], got[0]);
  EXPECT_GE(probeOf(renderer).effect().nextBuffer(9000)->length(),
            9000u);  // grown by doubling when too short
}

}  // namespace
}  // namespace marquo::testing
