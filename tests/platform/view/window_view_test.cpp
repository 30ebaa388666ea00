/*
 * Draws through a real GPU device into a window on a virtual X server and reads the pixels back
 * from the server. Painter does the delegate's part: it fetches the drawable, clears it to green,
 * commits the commands and presents. The test then resizes the window from outside and waits for
 * the view to follow.
 */
#include "platform/view/window_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fakes/x_server.h"

namespace {

using marquo::fakes::XServer;

// Clears the drawable to one colour and presents it.
struct Painter : marquo::view::Delegate {
  void drawableSizeWillChange(marquo::view::View&, int width, int height) override {
    sizes.emplace_back(width, height);
  }
  void draw(marquo::view::View& view) override {
    auto drawable = view.currentDrawable();
    // Without a drawable nothing is counted, so a frame count of 1 shows that the drawing was
    // really submitted.
    if (!drawable) return;
    auto cb = queueFor(view)->commandBuffer();
    cb->render({{marquo::gpu::ColorAttachment(drawable, marquo::gpu::LoadAction::Clear, {0, 1, 0, 1})}})
        .end();
    cb->commit();
    view.present(drawable);
    ++frames;
  }
  std::shared_ptr<marquo::gpu::Queue> queueFor(marquo::view::View& view) {
    if (!queue) queue = view.device->makeQueue();
    return queue;
  }
  std::shared_ptr<marquo::gpu::Queue> queue;
  std::vector<std::pair<int, int>> sizes;
  int frames = 0;
};

}  // namespace

namespace marquo::view {

TEST(GpuWindowView, DrawsIntoItsWindowAndFollowsItsSize) {
  XServer server(700, "128x128x24");
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  Window window = XCreateSimpleWindow(server.display, DefaultRootWindow(server.display), 0, 0, 8, 6, 0, 0, 0);
  XMapWindow(server.display, window);
  // Waits until the server has handled the requests above, so the window exists before the device,
  // which is given the server's name, has to use it.
  XSync(server.display, False);

  auto device = gpu::Device::make(server.name);
  ASSERT_TRUE(device);
  EXPECT_FALSE(WindowView::make(gpu::Device::make(std::nullopt), window));
  auto view = WindowView::make(device, window, 2);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->drawableSize(), std::make_pair(8, 6));
  // The drawable is measured in pixels and the view in points: 8 by 6 pixels at scale 2 make 4 by
  // 3 points.
  EXPECT_DOUBLE_EQ(view->width(), 4);
  EXPECT_DOUBLE_EQ(view->height(), 3);
  EXPECT_EQ(view->windowScale(), 2);

  Painter painter;
  view->delegate = &painter;
  view->frame();
  ASSERT_EQ(painter.frames, 1);
  XImage* image = XGetImage(server.display, window, 0, 0, 8, 6, AllPlanes, ZPixmap);
  ASSERT_TRUE(image);
  const unsigned long pixel = XGetPixel(image, 3, 3);
  XDestroyImage(image);
  EXPECT_EQ((pixel >> 8) & 0xFF, 255u);  // green
  EXPECT_EQ((pixel >> 16) & 0xFF, 0u);

  server.resize(window, 12, 10);
  // The new size reaches the view some time after the request, so this polls for at most 100 × 10
  // ms, about one second.
  for (int i = 0; i < 100 && view->drawableSize() != std::make_pair(12, 10); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  view->frame();
  EXPECT_EQ(painter.sizes, (std::vector<std::pair<int, int>>{{12, 10}}));
  auto drawable = view->currentDrawable();
  ASSERT_TRUE(drawable);
  EXPECT_EQ(drawable->width(), 12);
}

}  // namespace marquo::view
