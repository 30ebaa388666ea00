// The engine drawing into a window on a private X server, through a window view.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/sign_engine.h"
#include "platform/view/frame_loop.h"
#include "platform/view/window_view.h"
#include "tests/engine/core/sign_engine_fixture.h"
#include "tests/fakes/x_server.h"

namespace marquo {
namespace {

// An engine whose device draws on `server`'s display.
std::unique_ptr<SignEngine> engineOn(const fakes::XServer& server,
                                     const std::shared_ptr<ManualClocks>& clocks) {
  gpu::Device::useX11Display(server.name);
  auto engine = makeEngine(clocks);
  gpu::Device::useX11Display(std::nullopt);
  return engine;
}

// The same, showing the still text "Pq" in UTC, on mains power.
std::unique_ptr<SignEngine> stillEngineOn(const fakes::XServer& server,
                                          const std::shared_ptr<ManualClocks>& clocks) {
  auto engine = engineOn(server, clocks);
  if (!engine->gpu()) return engine;
  SignOptions options = engine->options();
  options.timeZone = "UTC";
  options.battery = false;
  engine->setOptions(options);
  SignContent content;
  content.library.blocks = {stillBlock("a", "Pq")};
  content.source = Source::block("a");
  engine->setContent(content);
  return engine;
}

TEST(GpuSignEngineWindow, DrawsTheBoardIntoAnX11WindowAtItsFrameRate) {
  fakes::XServer server(460, "256x256x24");
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  const int screen = DefaultScreen(server.display);
  // A white window: the board's dark pixels show that a frame reached it.
  Window window = XCreateSimpleWindow(server.display, RootWindow(server.display, screen), 0, 0, 96, 64, 0,
                                      BlackPixel(server.display, screen), WhitePixel(server.display, screen));
  XMapWindow(server.display, window);
  XSync(server.display, False);

  auto clocks = std::make_shared<ManualClocks>();
  auto engine = engineOn(server, clocks);
  ASSERT_TRUE(engine->gpu());

  auto view = view::WindowView::make(engine->device(), window, 2);
  ASSERT_TRUE(view);
  engine->attach(view);
  engine->start();
  view::FrameLoop loop(60, [&clocks] { return clocks->media; });
  loop.add(view);
  EXPECT_EQ(loop.beat(), 1);
  EXPECT_EQ(loop.beat(), 0);  // the same moment: no second frame
  clocks->media += 1.0 / 60;
  EXPECT_EQ(loop.beat(), 1);

  const auto renderer = engine->rendererOf(*view);
  ASSERT_TRUE(renderer);
  EXPECT_EQ(renderer->full(), std::make_pair(96, 64));
  EXPECT_DOUBLE_EQ(renderer->width(), 48);
  EXPECT_DOUBLE_EQ(renderer->scale(), 2);

  XImage* image = XGetImage(server.display, window, 0, 0, 96, 64, AllPlanes, ZPixmap);
  ASSERT_TRUE(image);
  const unsigned long pixel = XGetPixel(image, 60, 40);
  XDestroyImage(image);
  EXPECT_LT(pixel & 0xFF, 64u);  // dark board, no longer the white window
  engine->detach(*view);
}

// The frame a window shows is the frame a snapshot of the same moment draws, pixel for pixel and
// the right way up (the sign stands off centre, so a frame upside down differs).
TEST(GpuSignEngineWindow, ShowsTheSnapshotOfTheSameFrame) {
  fakes::XServer server(480, "256x256x24");
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  constexpr int kW = 192, kH = 128;
  const Window window = server.window(kW, kH);

  auto clocks = std::make_shared<ManualClocks>();
  auto engine = stillEngineOn(server, clocks);
  ASSERT_TRUE(engine->gpu());

  auto view = view::WindowView::make(engine->device(), window, 2);
  ASSERT_TRUE(view);
  engine->attach(view);
  engine->start();
  const double startedAt = clocks->media;
  clocks->media += 2.5;
  view::FrameLoop loop(60, [&clocks] { return clocks->media; });
  loop.add(view);
  ASSERT_EQ(loop.beat(), 1);
  const auto shot =
      engine->snapshot(kW / 2.0, kH / 2.0, 2, clocks->media - startedAt, SignEngine::Readback::Image);
  ASSERT_TRUE(shot.image);
  ASSERT_EQ(shot.image->width(), kW);

  XImage* image = XGetImage(server.display, window, 0, 0, kW, kH, AllPlanes, ZPixmap);
  ASSERT_TRUE(image);
  auto rgb = [&](int x, int y) {
    const auto p = shot.image->pixel(x, y);
    return static_cast<unsigned long>(p[0]) << 16 | static_cast<unsigned long>(p[1]) << 8 | p[2];
  };
  int differ = 0, differFlipped = 0, lit = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const unsigned long shown = XGetPixel(image, x, y) & 0xFFFFFF;
      differ += shown != rgb(x, y);
      differFlipped += shown != rgb(x, kH - 1 - y);
      lit += (shown >> 16 & 0xFF) > 128;
    }
  XDestroyImage(image);
  EXPECT_GT(lit, 50);  // the text's dots are lit
  EXPECT_EQ(differ, 0);
  EXPECT_GT(differFlipped, 50);
  engine->detach(*view);
}

// A view on a window that takes every frame whole, into its surface's drawable.
class WholeFrameView final : public view::View {
 public:
  explicit WholeFrameView(std::shared_ptr<view::WindowView> window) : mWindow(std::move(window)) {}
  double width() const override { return mWindow->width(); }
  double height() const override { return mWindow->height(); }
  std::pair<int, int> drawableSize() const override { return mWindow->drawableSize(); }
  std::optional<double> windowScale() const override { return mWindow->windowScale(); }
  std::shared_ptr<gpu::Texture> currentDrawable() override { return mWindow->currentDrawable(); }
  void present(const std::shared_ptr<gpu::Texture>& drawable) override { mWindow->present(drawable); }

 private:
  std::shared_ptr<view::WindowView> mWindow;
};

// A window whose frames go out band by band shows, value for value, what a window given the same
// frames whole shows: one band of rows, and three (each band drawn on its own, the last one
// short), the windows resized in between.
TEST(GpuSignEngineWindow, ShowsTheSameFrameDrawnBandByBandOrWhole) {
  fakes::XServer server(490, "4600x512x24");
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  const Window banded = server.window(192, 128), whole = server.window(192, 128);
  XMoveWindow(server.display, whole, 2300, 0);

  auto clocks = std::make_shared<ManualClocks>();
  auto engine = stillEngineOn(server, clocks);
  ASSERT_TRUE(engine->gpu());

  auto bandedView = view::WindowView::make(engine->device(), banded, 2);
  auto wholeView = view::WindowView::make(engine->device(), whole, 2);
  ASSERT_TRUE(bandedView && wholeView);
  auto wholeFrames = std::make_shared<WholeFrameView>(wholeView);
  engine->attach(bandedView);
  engine->attach(wholeFrames);
  engine->start();
  view::FrameLoop loop(60, [&clocks] { return clocks->media; });
  loop.add(bandedView);
  loop.add(wholeFrames);
  for (const auto& [width, height] : {std::pair{192, 128}, std::pair{2200, 500}}) {
    SCOPED_TRACE(width);
    for (const Window window : {banded, whole}) server.resize(window, width, height);
    clocks->media += 2.5;
    ASSERT_EQ(loop.beat(), 2);
    ASSERT_TRUE(bandedView->currentBandedDrawable()->bands());
    ASSERT_FALSE(wholeFrames->currentBandedDrawable()->bands());
    auto pixels = [&](Window window) { return fakes::windowPixels(server.display, window, width, height); };
    const auto shown = pixels(banded);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(width * height));
    EXPECT_GT(
        std::count_if(shown.begin(), shown.end(), [](unsigned long p) { return (p >> 16 & 0xFF) > 128; }),
        50);  // the text's dots are lit
    EXPECT_TRUE(shown == pixels(whole));
  }
  engine->detach(*bandedView);
  engine->detach(*wholeFrames);
}

}  // namespace
}  // namespace marquo
