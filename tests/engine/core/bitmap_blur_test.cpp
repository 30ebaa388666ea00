#include "engine/core/bitmap_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/draw/cairo_canvas.h"
#include "platform/gpu/gaussian_blur.h"
#include "tests/engine/core/board_fixture.h"

namespace marquo {
namespace {

// A bitmap wider than a few blocks of columns, with sharp edges of every channel near its borders
// and across it.
draw::Bitmap pattern(int width, int height) {
  draw::Bitmap image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool on = ((x / 7 + y / 5) % 3 == 0) || x < 2 || y >= height - 2;
      if (!on) continue;
      const auto a = static_cast<std::uint8_t>(128 + (x * 13 + y * 7) % 128);
      image.setPixel(x, y,
                     {static_cast<std::uint8_t>(a * (x % 4) / 3), static_cast<std::uint8_t>(a / 2),
                      static_cast<std::uint8_t>(a * (y % 3) / 2), a});
    }
  return image;
}

// The blur worked out directly, in doubles: each channel of each pixel of the box.
std::vector<double> reference(const draw::Bitmap& image, double sigma, BlurEdge edge, PixelBox box) {
  const int r = blurReach(sigma), w = image.width(), h = image.height();
  std::vector<double> g(static_cast<std::size_t>(2 * r + 1));
  double total = 0;
  for (int k = -r; k <= r; ++k)
    total += g[static_cast<std::size_t>(k + r)] = std::exp(-k * k / (2 * sigma * sigma));
  auto at = [&](int x, int y, int c) -> double {
    if (edge == BlurEdge::transparent && (x < 0 || y < 0 || x >= w || y >= h)) return 0;
    return image.pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1))[static_cast<std::size_t>(c)];
  };
  std::vector<double> out;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x)
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int j = -r; j <= r; ++j)
          for (int i = -r; i <= r; ++i)
            sum +=
                g[static_cast<std::size_t>(i + r)] * g[static_cast<std::size_t>(j + r)] * at(x + i, y + j, c);
        out.push_back(sum / (total * total));
      }
  return out;
}

// A few pixels far apart, on a clear bitmap: most of it has nothing within the kernel's reach.
draw::Bitmap sparse(int width, int height) {
  draw::Bitmap image(width, height);
  image.setPixel(3, 2, {255, 0, 0, 255});
  image.setPixel(150, 20, {0, 90, 200, 255});
  image.setPixel(151, 20, {0, 90, 200, 255});
  image.setPixel(width - 1, height - 1, {40, 40, 40, 60});
  return image;
}

// Every channel of every pixel is the direct blur rounded, whichever the edge, the sigma
// and the part asked for (parts that start and end inside blocks of columns and at the borders),
// clear areas included.
TEST(BitmapBlur, EachPixelIsTheGaussianOfItsNeighboursAtEitherEdge) {
  const draw::Bitmap dense = pattern(300, 40), clear = sparse(300, 40);
  const struct {
    const draw::Bitmap& image;
    BlurEdge edge;
    double sigma;
    PixelBox box;
  } cases[] = {
      {dense, BlurEdge::transparent, 3, {0, 0, 300, 40}},
      {dense, BlurEdge::clamped, 3, {0, 0, 300, 40}},
      {dense, BlurEdge::transparent, 1.4, {100, 5, 290, 33}},
      {dense, BlurEdge::clamped, 7, {120, 0, 300, 12}},
      {dense, BlurEdge::transparent, 7, {-20, 30, 400, 90}},
      {clear, BlurEdge::transparent, 3, {0, 0, 300, 40}},
      {clear, BlurEdge::clamped, 5, {0, 0, 300, 40}},
  };
  for (const auto& c : cases) {
    const draw::Bitmap& image = c.image;
    SCOPED_TRACE(::testing::Message()
                 << "sigma " << c.sigma << " edge " << static_cast<int>(c.edge) << " box " << c.box.x0 << ","
                 << c.box.y0 << "," << c.box.x1 << "," << c.box.y1);
    const PixelBox kept{std::max(c.box.x0, 0), std::max(c.box.y0, 0), std::min(c.box.x1, 300),
                        std::min(c.box.y1, 40)};
    const draw::Bitmap out = blurred(image, c.sigma, c.edge, c.box);
    ASSERT_EQ(out.width(), kept.x1 - kept.x0);
    ASSERT_EQ(out.height(), kept.y1 - kept.y0);
    const auto want = reference(image, c.sigma, c.edge, kept);
    // Each byte is the direct sum rounded, but for a sum a hair from a half.
    double worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::fabs(out.data()[i] - want[i]));
    EXPECT_LE(worst, 0.501);
  }
}

TEST(BitmapBlur, APartIsTheSameAsThatPartOfTheWholeBlur) {
  const draw::Bitmap image = pattern(700, 50);
  const draw::Bitmap whole = blurred(image, 5, BlurEdge::transparent, {0, 0, 700, 50});
  const PixelBox box{131, 9, 517, 44};
  const draw::Bitmap part = blurred(image, 5, BlurEdge::transparent, box);
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x)
      ASSERT_EQ(part.pixel(x - box.x0, y - box.y0), whole.pixel(x, y)) << x << "," << y;
}

TEST(BitmapBlur, NoSigmaCopiesThePart) {
  const draw::Bitmap image = pattern(60, 20);
  const draw::Bitmap part = blurred(image, 0, BlurEdge::transparent, {10, 4, 50, 9});
  ASSERT_EQ(part.width(), 40);
  ASSERT_EQ(part.height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(part.pixel(x, y), image.pixel(x + 10, y + 4));
  EXPECT_TRUE(blurred(image, 2, BlurEdge::transparent, {30, 4, 30, 9}).empty());
}

// A text tile is the one the GPU's separable blur makes of the same drawing, to a byte (the
// software driver's bilinear reads round their weights).
using GpuBitmapBlur = testing::GpuBoard;
TEST_F(GpuBitmapBlur, MatchesTheGpuBlurWithinAByte) {
  for (double sigma : {2.5, 7.0}) {
    SCOPED_TRACE(sigma);
    draw::Bitmap image(500, 120);
    {
      draw::CairoCanvas canvas(image);
      for (int i = 0; i < 9; ++i)
        canvas.fillRect({30.0 + i * 50.3, 30.0 + (i % 3) * 7.1, 23.7, 50.4},
                        draw::Color{(i % 3) / 2.0, 1, (i % 5) / 4.0, 1});
    }
    auto texture = sShared->device->makeTexture(500, 120, gpu::PixelFormat::RGBA8);
    ASSERT_TRUE(texture);
    texture->replace(image.data(), image.stride());
    auto blur = gpu::GaussianBlur::make(sShared->device, static_cast<float>(sigma));
    ASSERT_TRUE(blur);
    auto cb = sShared->queue->commandBuffer();
    blur->encode(*cb, texture, texture);
    cb->commit();
    cb->waitUntilCompleted();
    const auto gpu = texture->readBytes();
    const draw::Bitmap cpu = blurred(image, sigma, BlurEdge::transparent, {0, 0, 500, 120});
    ASSERT_EQ(gpu.size(), cpu.byteCount());
    int worst = 0;
    for (std::size_t i = 0; i < gpu.size(); ++i) worst = std::max(worst, std::abs(gpu[i] - cpu.data()[i]));
    EXPECT_LE(worst, 1);
  }
}

}  // namespace
}  // namespace marquo
