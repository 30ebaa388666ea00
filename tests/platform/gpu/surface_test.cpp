#include "platform/gpu/surface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gpu/x11_connection.h"
#include "tests/fakes/x_server.h"

namespace {
using marquo::fakes::windowPixels;
using marquo::fakes::XServer;

// A gradient over the whole target from the fragment coordinates, a quad placed in clip space
// over the top left quarter, the gradient again over the bottom half from the pixel positions
// the vertex stage hands on from the target's size, and a scissored fill of the top right
// corner: each of them lands upside down if a window target's rows were taken the wrong way
// round.
constexpr const char* kPasses = R"(
#ifdef VERTEX
layout(std140, binding = 3) uniform Target { vec2 size; } target;
layout(location = 0) noperspective out vec2 vPixel;
void vFull() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vPixel = p * target.size;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
void vTopLeft() {
  vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  gl_Position = vec4(p - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 out0;
layout(location = 0) noperspective in vec2 vPixel;
void fGradient() { out0 = vec4(gl_FragCoord.xy / 8.0, 0.0, 1.0); }
void fGradientAtPixel() { out0 = vec4(vPixel / 8.0, 0.0, 1.0); }
void fBlue() { out0 = vec4(0.0, 0.0, 1.0, 1.0); }
// Each pixel's column and row, exactly, in its red, green and blue.
void fPosition() {
  ivec2 p = ivec2(vPixel);
  out0 = vec4(vec3(p.x & 255, p.y & 255, (p.x >> 8) * 16 + (p.y >> 8)) / 255.0, 1.0);
}
#endif
)";

void drawPasses(marquo::gpu::Device& device, const std::shared_ptr<marquo::gpu::Texture>& target) {
  using namespace marquo::gpu;
  auto library = device.makeLibrary(kPasses);
  ASSERT_TRUE(library);
  auto gradient = device.makeRenderPipeline(*library, {"vFull", "fGradient", {PixelFormat::BGRA8}});
  auto blue = device.makeRenderPipeline(*library, {"vTopLeft", "fBlue", {PixelFormat::BGRA8}});
  auto fill = device.makeRenderPipeline(*library, {"vFull", "fBlue", {PixelFormat::BGRA8}});
  auto atPixel = device.makeRenderPipeline(*library, {"vFull", "fGradientAtPixel", {PixelFormat::BGRA8}});
  ASSERT_TRUE(gradient && blue && fill && atPixel);
  auto cb = device.makeQueue()->commandBuffer();
  auto encoder = cb->render({{ColorAttachment(target, LoadAction::Clear, {0, 0, 0, 1})}});
  encoder.setPipeline(*gradient);
  encoder.drawTriangle();
  encoder.setPipeline(*blue);
  encoder.drawStrip(4);
  encoder.setScissor(0, 4, 8, 8);  // the bottom half
  encoder.setPipeline(*atPixel);
  encoder.drawTriangle();
  encoder.setScissor(6, 0, 8, 2);  // the top right corner
  encoder.setPipeline(*fill);
  encoder.drawTriangle();
  encoder.end();
  cb->commit();
  cb->waitUntilCompleted();
}

// The System V shared memory segments this process made that still exist (what `ipcs -m` lists,
// with the creator's process id): how many, and how many of them are not yet marked to go with
// their last user (and so would outlive a crash).
struct Segments {
  int count = 0;
  int kept = 0;
};
Segments sharedSegmentsOfThisProcess() {
  std::ifstream table("/proc/sysvipc/shm");
  std::string line;
  std::getline(table, line);  // the column names
  Segments segments;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    long key = 0, id = 0, size = 0, creator = 0;
    std::string perms;
    if (!(fields >> key >> id >> perms >> size >> creator) || creator != getpid()) continue;
    ++segments.count;
    constexpr unsigned long kMarkedToGo = 01000;  // SHM_DEST
    if (!(std::stoul(perms, nullptr, 8) & kMarkedToGo)) ++segments.kept;
  }
  return segments;
}

// The pixel at (x, y) of a bgra8 image of width 8, as 0xRRGGBB.
unsigned long rgbAt(const std::vector<std::uint8_t>& bytes, int x, int y) {
  const auto* p = &bytes[static_cast<std::size_t>((y * 8 + x) * 4)];
  return static_cast<unsigned long>(p[2]) << 16 | static_cast<unsigned long>(p[1]) << 8 | p[0];
}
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
  EXPECT_EQ(surface->size(), std::make_pair(4, 4));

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

TEST(GpuSurface, DrawsIntoTheWindowTargetRightSideUp) {
  XServer server(150);
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  Window window = server.window(8, 8);
  auto device = Device::make(server.name);
  ASSERT_TRUE(device);
  auto surface = Surface::make(device, window, Surface::Present::Swap);
  ASSERT_TRUE(surface);
  auto target = surface->drawable(8, 8);
  ASSERT_TRUE(target && target->isWindow());
  auto texture = device->makeTexture(8, 8, PixelFormat::BGRA8);
  ASSERT_FALSE(texture->isWindow());

  // The same passes give the same pixels, rows from the top, in a texture and in the window.
  drawPasses(*device, texture);
  drawPasses(*device, target);
  const auto drawn = texture->readBytes();
  EXPECT_EQ(rgbAt(drawn, 0, 0), 0x0000FFu);  // the clip-space quad, top left
  EXPECT_EQ(rgbAt(drawn, 3, 3), 0x0000FFu);
  EXPECT_EQ(rgbAt(drawn, 7, 7), 0xEFEF00u);  // the gradient: (7.5, 7.5) / 8 at the bottom right
  EXPECT_EQ(rgbAt(drawn, 0, 7), 0x10EF00u);
  EXPECT_EQ(rgbAt(drawn, 3, 4), 0x708F00u);
  EXPECT_EQ(rgbAt(drawn, 7, 0), 0x0000FFu);  // the scissored corner
  EXPECT_EQ(rgbAt(drawn, 6, 1), 0x0000FFu);
  EXPECT_EQ(rgbAt(drawn, 5, 0), 0xAF1000u);
  EXPECT_EQ(target->readBytes(), drawn);

  surface->present(*target);
  XImage* image = XGetImage(server.display, window, 0, 0, 8, 8, AllPlanes, ZPixmap);
  ASSERT_TRUE(image);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(XGetPixel(image, x, y) & 0xFFFFFF, rgbAt(drawn, x, y)) << x << "," << y;
  XDestroyImage(image);

  // A target that outlives its surface keeps the window surface alive until it goes.
  surface.reset();
  drawPasses(*device, target);
  EXPECT_EQ(target->readBytes(), drawn);
}

// Devices on an X server made one after another, each once the last has gone (a view detached
// and attached again), each present into the window.
TEST(GpuSurface, DevicesMadeOneAfterAnotherEachPresent) {
  XServer server(160);
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  Window window = server.window(8, 8);
  for (int round = 0; round < 4; ++round) {
    auto device = Device::make(server.name);
    ASSERT_TRUE(device);
    auto surface = Surface::make(device, window);
    ASSERT_TRUE(surface);
    auto target = surface->drawable(8, 8);
    drawPasses(*device, target);
    surface->present(*target);
    XImage* image = XGetImage(server.display, window, 0, 0, 8, 8, AllPlanes, ZPixmap);
    ASSERT_TRUE(image);
    EXPECT_EQ(XGetPixel(image, 7, 0) & 0xFFFFFF, 0x0000FFu) << round;
    XDestroyImage(image);
  }
}

// Through shared memory the window shows what the swap shows, value for value: the drawable
// drawn and presented, a texture of another size copied in, and both again after the window
// grew wide enough to go out in more than one band of rows. The segment goes with the surface.
TEST(GpuSurface, SharedMemoryShowsThePixelsTheSwapShows) {
  XServer server(380, "2400x320x24");
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  const Window window = server.window(8, 8);
  auto device = Device::make(server.name);
  ASSERT_TRUE(device);
  auto small = device->makeTexture(8, 8, PixelFormat::BGRA8);
  drawPasses(*device, small);

  // What the window shows at each step, presented one way.
  auto shown = [&](Surface::Present present) {
    std::vector<std::vector<unsigned long>> steps;
    server.resize(window, 8, 8);
    auto surface = Surface::make(device, window, present);
    EXPECT_TRUE(surface);
    if (!surface) return steps;
    EXPECT_EQ(sharedSegmentsOfThisProcess().count, present == Surface::Present::SharedMemory ? 1 : 0);
    EXPECT_EQ(sharedSegmentsOfThisProcess().kept, 0);
    for (auto [width, height] : {std::pair{8, 8}, std::pair{2200, 300}}) {
      server.resize(window, width, height);
      EXPECT_EQ(surface->size(), std::make_pair(width, height));
      auto target = surface->drawable(width, height);
      EXPECT_TRUE(target);
      if (!target) return steps;
      EXPECT_EQ(target->isWindow(), present == Surface::Present::Swap);
      drawPasses(*device, target);
      if (!target->isWindow()) {
        // The drawable keeps a BGRA8 texture's bytes: drawn, read and replaced as one.
        auto plain = device->makeTexture(width, height, PixelFormat::BGRA8);
        drawPasses(*device, plain);
        const auto drawn = target->readBytes();
        EXPECT_EQ(drawn, plain->readBytes());
        target->replace(drawn.data(), static_cast<std::size_t>(width) * 4);
        EXPECT_EQ(target->readBytes(), drawn);
      }
      surface->present(*target);
      steps.push_back(windowPixels(server.display, window, width, height));
      surface->present(*small);
      steps.push_back(windowPixels(server.display, window, width, height));
    }
    return steps;
  };
  const auto swapped = shown(Surface::Present::Swap);
  const auto shared = shown(Surface::Present::SharedMemory);
  ASSERT_EQ(swapped.size(), 4u);
  EXPECT_EQ(shared, swapped);
  EXPECT_EQ(swapped[0][7], 0xFFu);  // the scissored corner, blue, at the top right
  EXPECT_EQ(sharedSegmentsOfThisProcess().count, 0);

  // A window that goes under the surface is an answer, not the end of the process.
  auto surface = Surface::make(device, window);
  ASSERT_TRUE(surface);
  XDestroyWindow(server.display, window);
  XSync(server.display, False);
  EXPECT_EQ(surface->size(), std::make_pair(0, 0));
  surface->present(*small);
  surface.reset();
  EXPECT_EQ(sharedSegmentsOfThisProcess().count, 0);
}

// Through shared memory the drawable is a BGRA8 texture from its first use on, whatever that use
// is: bytes put in, read out, shown, or drawn; after it, bytes put in read back and show in the
// window as they are.
TEST(GpuSurface, ASharedDrawableIsATextureFromItsFirstUse) {
  XServer server(400, "64x64x24");
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  const Window window = server.window(8, 8);
  auto device = Device::make(server.name);
  ASSERT_TRUE(device);
  std::vector<std::uint8_t> bytes(8 * 8 * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = i % 4 == 3 ? 0xFF : static_cast<std::uint8_t>(i * 37);
  auto plain = device->makeTexture(8, 8, PixelFormat::BGRA8);
  drawPasses(*device, plain);
  enum class Use { PutIn, ReadOut, Shown, Drawn };
  for (const Use use : {Use::PutIn, Use::ReadOut, Use::Shown, Use::Drawn}) {
    SCOPED_TRACE(static_cast<int>(use));
    auto surface = Surface::make(device, window, Surface::Present::SharedMemory);
    ASSERT_TRUE(surface);
    auto target = surface->drawable(8, 8);
    ASSERT_TRUE(target);
    ASSERT_FALSE(target->isWindow());
    switch (use) {
      case Use::PutIn:
        target->replace(bytes.data(), 8 * 4);
        EXPECT_EQ(target->readBytes(), bytes);
        break;
      case Use::ReadOut:
        EXPECT_EQ(target->readBytes().size(), bytes.size());
        break;
      case Use::Shown:
        surface->present(*target);
        break;
      case Use::Drawn:
        drawPasses(*device, target);
        EXPECT_EQ(target->readBytes(), plain->readBytes());
        break;
    }
    target->replace(bytes.data(), 8 * 4);
    EXPECT_EQ(target->readBytes(), bytes);
    surface->present(*target);
    const auto pixels = windowPixels(server.display, window, 8, 8);
    ASSERT_EQ(pixels.size(), 64u);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(pixels[static_cast<std::size_t>(y * 8 + x)] & 0xFFFFFF, rgbAt(bytes, x, y));
  }
}

// A frame drawn band by band shows in the window what the same pass drawn into the drawable and
// presented shows, value for value: in one band, in two, and in three (the last one short), the
// window resized in between. A window that goes away leaves the bands after
// the first refused one undrawn, and the segment goes with the surface and the drawable.
TEST(GpuSurface, ABandedDrawableShowsWhatTheDrawableShows) {
  XServer server(410, "2400x640x24");
  ASSERT_TRUE(server.display) << "Xvfb did not start";
  const Window window = server.window(8, 8);
  auto device = Device::make(server.name);
  ASSERT_TRUE(device);
  auto library = device->makeLibrary(kPasses);
  ASSERT_TRUE(library);
  auto position = device->makeRenderPipeline(*library, {"vFull", "fPosition", {PixelFormat::BGRA8}});
  ASSERT_TRUE(position);
  auto queue = device->makeQueue();
  auto draw = [&](const RenderPass& pass) {
    auto cb = queue->commandBuffer();
    auto encoder = cb->render(pass);
    encoder.setPipeline(*position);
    encoder.drawTriangle();
    encoder.end();
    cb->commit();
  };
  auto surface = Surface::make(device, window, Surface::Present::SharedMemory);
  ASSERT_TRUE(surface);
  for (auto [width, height] : {std::pair{8, 8}, std::pair{2200, 300}, std::pair{2200, 600}}) {
    SCOPED_TRACE(height);
    server.resize(window, width, height);
    ASSERT_EQ(surface->size(), std::make_pair(width, height));
    auto whole = surface->drawable(width, height);
    ASSERT_TRUE(whole && !whole->bands());
    draw({{ColorAttachment(whole)}});
    surface->present(*whole);
    const auto expected = windowPixels(server.display, window, width, height);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(width * height));
    EXPECT_EQ(expected.back() & 0xFFFFFF,
              static_cast<unsigned long>((width - 1) & 255) << 16 |
                  static_cast<unsigned long>((height - 1) & 255) << 8 |
                  static_cast<unsigned long>((width - 1) >> 8 << 4 | (height - 1) >> 8));

    XClearWindow(server.display, window);
    XSync(server.display, False);
    auto banded = surface->bandedDrawable(width, height);
    ASSERT_TRUE(banded && banded->bands() && !banded->isWindow());
    EXPECT_EQ(surface->bandedDrawable(width, height), banded);
    EXPECT_EQ(banded->format(), PixelFormat::BGRA8);
    int bands = 0;
    EXPECT_TRUE(banded->bands()->draw([&](const RenderPass& pass) {
      ++bands;
      draw(pass);
    }));
    surface->present(*banded);
    EXPECT_EQ(bands,
              (height + SharedImage::bandRows(width, height) - 1) / SharedImage::bandRows(width, height));
    EXPECT_EQ(windowPixels(server.display, window, width, height), expected);
    EXPECT_EQ(sharedSegmentsOfThisProcess().count, 1);
  }

  auto banded = surface->bandedDrawable(2200, 600);
  XDestroyWindow(server.display, window);
  XSync(server.display, False);
  int bands = 0;
  EXPECT_FALSE(banded->bands()->draw([&](const RenderPass& pass) {
    ++bands;
    draw(pass);
  }));
  // The server refuses the first band while the second is drawn; no band is drawn after that.
  EXPECT_EQ(bands, 2);
  surface->present(*banded);
  EXPECT_EQ(surface->size(), std::make_pair(0, 0));
  surface.reset();
  banded.reset();
  EXPECT_EQ(sharedSegmentsOfThisProcess().count, 0);
}

// A server without MIT-SHM, and one that cannot attach our segment (it shares no memory with
// us, as a remote one): the surface swaps, and leaves no segment behind.
TEST(GpuSurface, SwapsWhereSharedMemoryIsRefused) {
  const struct {
    const char* what;
    std::vector<std::string> options, wrapper;
  } kServers[] = {
      {"no MIT-SHM", {"-extension", "MIT-SHM"}, {}},
      {"memory of its own", {}, {"unshare", "-r", "-i"}},
  };
  for (const auto& kind : kServers) {
    SCOPED_TRACE(kind.what);
    XServer server(390, "64x64x24", kind.options, kind.wrapper);
    ASSERT_TRUE(server.display) << "Xvfb did not start";
    const Window window = server.window(8, 8);
    auto device = Device::make(server.name);
    ASSERT_TRUE(device);
    auto surface = Surface::make(device, window);
    ASSERT_TRUE(surface);
    auto target = surface->drawable(8, 8);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isWindow());
    EXPECT_EQ(surface->bandedDrawable(8, 8), target);  // drawn whole
    drawPasses(*device, target);
    surface->present(*target);
    EXPECT_EQ(windowPixels(server.display, window, 8, 8)[7] & 0xFFFFFF, 0xFFu);
    EXPECT_EQ(sharedSegmentsOfThisProcess().count, 0);
  }
}

}  // namespace marquo::gpu
