#include "platform/gpu/surface.h"

#include <gtest/gtest.h>

#include "tests/fakes/x_server.h"

namespace {
using marquo::fakes::XServer;
}  // namespace

namespace marquo::gpu {

TEST(GpuSurface, PresentsWithTheTopRowAtTheWindowTop) {
  XServer server(140);
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  Window window = XCreateSimpleWindow(server.display, DefaultRootWindow(server.display), 0, 0, 4, 4, 0, 0, 0);
  XMapWindow(server.display, window);
  XSync(server.display, False);

  auto device = Device::make(server.name);
  ASSERT_TRUE(device);
  EXPECT_FALSE(Surface::make(Device::make(std::nullopt), window));  // offscreen devices have no windows
  auto surface = Surface::make(device, window);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->width(), 4);
  EXPECT_EQ(surface->height(), 4);

  auto drawable = surface->drawable(4, 4);
  ASSERT_TRUE(drawable);
  EXPECT_EQ(drawable->format(), PixelFormat::BGRA8);
  EXPECT_EQ(surface->drawable(4, 4), drawable);
  std::vector<std::uint8_t> bytes(4 * 4 * 4, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      auto* p = &bytes[static_cast<std::size_t>((y * 4 + x) * 4)];
      p[y < 2 ? 2 : 0] = 255;  // red above, blue below (B, G, R, A)
      p[3] = 255;
    }
  drawable->replace(bytes.data(), 16);
  surface->present(*drawable);

  XImage* image = XGetImage(server.display, window, 0, 0, 4, 4, AllPlanes, ZPixmap);
  ASSERT_TRUE(image);
  unsigned long top = XGetPixel(image, 1, 0), bottom = XGetPixel(image, 1, 3);
  XDestroyImage(image);
  EXPECT_EQ(top & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(bottom & 0xFFFFFF, 0x0000FFu);
  surface.reset();
  device.reset();
  XDestroyWindow(server.display, window);
}

}  // namespace marquo::gpu
