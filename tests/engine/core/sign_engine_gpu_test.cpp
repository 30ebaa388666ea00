// The engine driving views and snapshots on the real GL context.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/renderer_probe.h"
#include "engine/core/sign_engine.h"
#include "platform/view/offscreen_view.h"
#include "tests/engine/core/sign_engine_fixture.h"

namespace marquo {
namespace {

class GpuSignEngine : public EngineTest {
 protected:
  void SetUp() override { makeIt(true); }
  // Content that plays nothing: the board is empty and its redraw key is "off".
  void showNothing() {
    SignContent off;
    off.library.blocks = {stillBlock("a")};
    off.source = Source::block("missing");
    mEngine->setContent(off);
  }
  std::shared_ptr<view::OffscreenView> makeView(double W = 64, double H = 48, double scale = 1) {
    return std::make_shared<view::OffscreenView>(W, H, scale);
  }
};

TEST_F(GpuSignEngine, AttachedViewsPauseUntilStartAndAttachOnce) {
  auto before = makeView();
  mEngine->attach(before);
  EXPECT_TRUE(before->paused);
  EXPECT_EQ(before->delegate, mEngine.get());
  EXPECT_EQ(before->device, mEngine->device());
  EXPECT_EQ(before->preferredFramesPerSecond, 60);
  before->frame();
  EXPECT_EQ(before->presented(), 0);

  mEngine->start();
  EXPECT_FALSE(before->paused);
  auto during = makeView();
  mEngine->attach(during);
  EXPECT_FALSE(during->paused);
  during->frame();
  EXPECT_EQ(during->presented(), 1);
  ASSERT_TRUE(mEngine->rendererOf(*during));

  mEngine->attach(during);  // again: one entry, without a renderer
  EXPECT_EQ(mEngine->viewCount(), 2u);
  EXPECT_FALSE(mEngine->rendererOf(*during));

  mEngine->detach(*during);
  EXPECT_EQ(mEngine->viewCount(), 1u);
  EXPECT_TRUE(during->paused);
  EXPECT_EQ(during->delegate, nullptr);
}

TEST_F(GpuSignEngine, StopPausesAndDropsRenderersButKeepsTheViews) {
  auto view = makeView();
  mEngine->attach(view);
  mEngine->start();
  view->frame();
  ASSERT_TRUE(mEngine->rendererOf(*view));
  mEngine->stop();
  EXPECT_TRUE(view->paused);
  EXPECT_FALSE(mEngine->rendererOf(*view));
  EXPECT_EQ(mEngine->viewCount(), 1u);
  mEngine->draw(*view);  // a stopped engine draws nothing
  EXPECT_EQ(view->presented(), 1);

  // A freed view stays registered until detached; start and stop pass it by.
  view.reset();
  mEngine->start();
  mEngine->stop();
  EXPECT_EQ(mEngine->viewCount(), 1u);
}

TEST_F(GpuSignEngine, AnUnchangedFrameIsNeitherEncodedNorPresented) {
  showNothing();
  auto view = makeView();
  mEngine->attach(view);
  mEngine->start();
  view->frame();
  ASSERT_EQ(view->presented(), 1);
  const auto renderer = mEngine->rendererOf(*view);
  EXPECT_EQ(renderer->lastSignature(), "off");
  const double cpu = mEngine->lastCPU();
  probeOf(*renderer).setCpuMs(-1);  // an encode would overwrite it
  for (int i = 0; i < 5; ++i) {
    mClocks->media += 1.0 / 60;
    view->frame();
  }
  EXPECT_EQ(view->presented(), 1);
  EXPECT_EQ(mEngine->lastCPU(), cpu);
  EXPECT_EQ(renderer->cpuMs(), -1);

  // A sign to show changes the key and draws again.
  mEngine->setContent(twoSlotContent());
  view->frame();
  EXPECT_EQ(view->presented(), 2);
}

TEST_F(GpuSignEngine, SizeChangesAndEmptyViewsGetNoStaleRenderer) {
  auto view = makeView(64, 48, 1);
  mEngine->attach(view);
  mEngine->start();
  view->frame();
  const auto first = mEngine->rendererOf(*view);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->full(), std::make_pair(64, 48));

  view->resize(80, 40, 2);  // the view reports its new drawable size at once
  EXPECT_FALSE(mEngine->rendererOf(*view));
  view->frame();
  const auto second = mEngine->rendererOf(*view);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->full(), std::make_pair(160, 80));
  EXPECT_EQ(second->scale(), 2);
  EXPECT_TRUE(second->asyncBake());
  EXPECT_EQ(view->presented(), 2);

  auto empty = makeView(0, 48, 1);
  mEngine->attach(empty);
  empty->frame();
  EXPECT_FALSE(mEngine->rendererOf(*empty));
  EXPECT_EQ(empty->presented(), 0);
}

TEST_F(GpuSignEngine, SnapshotsReuseTheirRendererPerSize) {
  auto shot = mEngine->snapshot(64, 48, 1, 0, SignEngine::Readback::None);
  EXPECT_FALSE(shot.image);
  const auto first = mEngine->offscreenRenderer();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->asyncBake());

  shot = mEngine->snapshot(64, 48, 1, 1, SignEngine::Readback::Image);
  ASSERT_TRUE(shot.image);
  EXPECT_EQ(shot.image->width(), 64);
  EXPECT_EQ(shot.image->height(), 48);
  EXPECT_EQ(shot.image->pixel(10, 10)[3], 255);  // the board is opaque
  EXPECT_EQ(mEngine->offscreenRenderer(), first);
  EXPECT_FALSE(first->asyncBake());

  mEngine->snapshot(32, 48, 2, 1, SignEngine::Readback::None);
  const auto second = mEngine->offscreenRenderer();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->full(), std::make_pair(64, 96));
  mEngine->dropOffscreen();
  EXPECT_FALSE(mEngine->offscreenRenderer());
  mEngine->snapshot(32, 48, 2, 1, SignEngine::Readback::None);
  EXPECT_NE(mEngine->offscreenRenderer(), second);
}

// Regression: a timed snapshot of an empty board logged no pass, so its only command buffer was
// never committed and the picture was read before it was drawn.
TEST_F(GpuSignEngine, ATimedSnapshotOfAnEmptyBoardIsStillDrawn) {
  showNothing();
  mEngine->passTimes = true;
  const auto shot = mEngine->snapshot(64, 48, 1, 0, SignEngine::Readback::Image);
  ASSERT_TRUE(shot.image);
  EXPECT_TRUE(mEngine->passMs().empty());
  EXPECT_EQ(shot.image->pixel(0, 0)[3], 255);  // drawn: the target starts cleared to nothing
  const auto renderer = mEngine->offscreenRenderer();
  ASSERT_TRUE(renderer);
  EXPECT_FALSE(renderer->passLog().has_value());
}

// Views of the given sizes (points, scale 1) on one engine showing a cloudy sky behind text,
// drawn together frame by frame: the picture each presents at its second frame, once its
// first frame's atlas has landed.
std::vector<std::vector<std::uint8_t>> skyPictures(const std::vector<std::pair<double, double>>& sizes) {
  auto clocks = std::make_shared<ManualClocks>();
  clocks->wall = 1.7e12 + 13 * 3600e3;  // mid-morning in UTC: the sun is up
  auto engine = makeEngine(clocks);
  SignOptions options = engine->options();
  options.timeZone = "UTC";
  options.battery = false;
  options.weather = WeatherPlan(WeatherKind::cloudy, std::nullopt, -1000000);
  engine->setOptions(options);
  Block block = stillBlock("sky", "SKY");
  block.effect = EffectKey::Sky;
  SignContent content;
  content.library.blocks = {block};
  content.source = Source::block("sky");
  engine->setContent(content);

  std::vector<std::shared_ptr<view::OffscreenView>> views;
  for (const auto& [W, H] : sizes) {
    views.push_back(std::make_shared<view::OffscreenView>(W, H, 1));
    engine->attach(views.back());
  }
  engine->start();
  for (const auto& view : views) view->frame();
  for (const auto& view : views)
    if (const auto renderer = engine->rendererOf(*view)) renderer->drainBakes();
  clocks->media += 0.5;
  for (const auto& view : views) view->frame();
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const auto& view : views)
    pictures.push_back(view->lastPresented() ? view->lastPresented()->readBytes()
                                             : std::vector<std::uint8_t>{});
  return pictures;
}

// Each renderer keeps where its own text lies for its sky: two monitors of different shapes
// attached to one engine draw the same skies as each does alone.
TEST(GpuSignEngineViews, TwoViewsOfDifferentSizesDrawTheSkyAsEachAlone) {
  const std::pair<double, double> wide{320, 180}, tall{160, 280};
  const auto together = skyPictures({wide, tall});
  const auto wideAlone = skyPictures({wide});
  const auto tallAlone = skyPictures({tall});
  ASSERT_EQ(together.size(), 2u);
  ASSERT_EQ(together[0].size(), 320u * 180 * 4);
  ASSERT_EQ(together[1].size(), 160u * 280 * 4);
  EXPECT_NE(together[0], std::vector<std::uint8_t>(together[0].size(), 0)) << "the sky was drawn";
  EXPECT_TRUE(together[0] == wideAlone[0]) << "the wide view beside the tall one";
  EXPECT_TRUE(together[1] == tallAlone[0]) << "the tall view beside the wide one";
}

TEST(GpuSignEngineResources, WithoutShadersNothingDrawsAndSnapshotsHaveNoImage) {
  const Bundle saved = SignEngine::defaultBundle();
  const auto folder =
      std::filesystem::temp_directory_path() / ("engine-no-shaders-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  SignEngine::setDefaultBundle(Bundle(folder));
  auto clocks = std::make_shared<ManualClocks>();
  auto engine = makeEngine(clocks);
  SignEngine::setDefaultBundle(saved);
  std::filesystem::remove_all(folder);

  EXPECT_FALSE(engine->gpu());
  EXPECT_FALSE(engine->device());
  const auto shot = engine->snapshot(64, 48, 1, 0, SignEngine::Readback::Image);
  EXPECT_FALSE(shot.image);
  EXPECT_EQ(shot.gpuMs, 0);
  EXPECT_EQ(shot.cpuMs, 0);
  auto view = std::make_shared<view::OffscreenView>(64, 48, 1);
  engine->attach(view);
  EXPECT_EQ(engine->viewCount(), 0u);
  EXPECT_EQ(view->delegate, nullptr);
  engine->start();
  EXPECT_TRUE(engine->running());
}

}  // namespace
}  // namespace marquo
