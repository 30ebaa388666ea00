#include "engine/core/bake.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/draw/bitmap.h"
#include "platform/draw/canvas.h"

namespace marquo {
namespace {

// A kind that fills its whole box in white.
Kind box(double l, double t, double r, double b, double sharp = 1, bool soft = false) {
  Kind kind;
  kind.l = l;
  kind.t = t;
  kind.r = r;
  kind.b = b;
  kind.sharp = sharp;
  kind.soft = soft;
  kind.draw = [l, t, r, b](draw::Canvas& canvas) {
    canvas.fillRect({l, t, r - l, b - t}, draw::Color{1, 1, 1, 1});
  };
  return kind;
}

int alphaAt(const Baked& baked, int x, int y) {
  return baked.image->pixel(x, y)[3];
}

TEST(Bake, NothingForNoKinds) {
  EXPECT_FALSE(bake({}, 2));
}

TEST(Bake, NonFiniteOrHugeSizesBakeNothingInsteadOfConvertingThemToPixels) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(bake({box(-10, -10, 10, 10)}, inf));  // the blur of an effect scale of 0
  EXPECT_FALSE(bake({box(-10, -10, 10, 10)}, nan));
  EXPECT_FALSE(bake({box(-10, -10, 10, 10), box(0, 0, nan, 5)}, 2));
  EXPECT_FALSE(bake({box(0, 0, 10, inf)}, 2));
  EXPECT_FALSE(bake({box(0, 0, 10, 1e9)}, 2));  // taller than any texture
  EXPECT_TRUE(bake({box(0, 0, 3000, 10)}, 2));  // one kind wider than a shelf still bakes
}

TEST(Bake, OneKindGetsItsMarginAndAnchor) {
  auto blurred = bake({box(-10, -10, 10, 10)}, 2);
  ASSERT_TRUE(blurred);
  EXPECT_EQ(blurred->image->width(), 36);  // margin 8 round a 20-pixel box
  EXPECT_EQ(blurred->image->height(), 36);
  EXPECT_EQ(blurred->rects, (std::vector<Float4>{{0, 0, 36, 36}}));
  EXPECT_EQ(blurred->ax, std::vector<double>{18});
  EXPECT_EQ(blurred->ay, std::vector<double>{18});
  // Blurred by 2 pixels: solid in the middle, half at the box's edge, a glow in the margin.
  EXPECT_EQ(alphaAt(*blurred, 18, 18), 255);
  EXPECT_NEAR((alphaAt(*blurred, 7, 18) + alphaAt(*blurred, 8, 18)) / 2.0, 128, 8);
  EXPECT_GT(alphaAt(*blurred, 5, 18), 0);
  EXPECT_EQ(alphaAt(*blurred, 0, 18), 0);

  auto sharp = bake({box(-10, -10, 10, 10)}, 0);
  ASSERT_TRUE(sharp);
  EXPECT_EQ(sharp->image->width(), 24);  // margin 2
  EXPECT_EQ(sharp->ax, std::vector<double>{12});
  EXPECT_EQ(alphaAt(*sharp, 2, 12), 255);
  EXPECT_EQ(alphaAt(*sharp, 1, 12), 0);
  EXPECT_EQ(sharp->image->pixel(12, 12), (draw::Bitmap::Pixel{255, 255, 255, 255}));
}

TEST(Bake, ShelvesWrapAt2048Pixels) {
  // Blur 1: margin 5, so cells 1010, 1010 and 110 wide.
  auto baked = bake({box(0, 0, 1000, 40), box(0, 0, 1000, 10), box(0, 0, 100, 20)}, 1);
  ASSERT_TRUE(baked);
  ASSERT_EQ(baked->rects.size(), 3u);
  EXPECT_EQ(baked->rects[0], (Float4{0, 0, 1010, 50}));
  EXPECT_EQ(baked->rects[1], (Float4{1010, 0, 1010, 20}));
  EXPECT_EQ(baked->rects[2], (Float4{0, 50, 110, 30}));
  EXPECT_EQ(baked->image->width(), 2020);
  EXPECT_EQ(baked->image->height(), 80);

  // A first cell wider than a shelf still starts at 0.
  auto wide = bake({box(0, 0, 3000, 4)}, 0);
  EXPECT_EQ(wide->rects[0], (Float4{0, 0, 3004, 8}));
}

TEST(Bake, EachSharpnessHasItsOwnBlurAndTinyOrSoftOnesNone) {
  // Blur 2: sharp 0.02 gives sigma 0.04 (drawn as it is), sharp 1 gives sigma 2, soft is never
  // blurred. Margin 8, cells 36 wide side by side.
  auto baked =
      bake({box(-10, -10, 10, 10, 0.02), box(-10, -10, 10, 10, 1), box(-10, -10, 10, 10, 1, true)}, 2);
  ASSERT_TRUE(baked);
  auto edge = [&](int cell) {
    return std::make_pair(alphaAt(*baked, cell * 36 + 7, 18), alphaAt(*baked, cell * 36 + 8, 18));
  };
  EXPECT_EQ(edge(0), std::make_pair(0, 255));
  EXPECT_GT(edge(1).first, 0);
  EXPECT_LT(edge(1).second, 255);
  EXPECT_EQ(edge(2), std::make_pair(0, 255));
}

TEST(Bake, DrawnPartsHoldEveryVisiblePixelWithAClearPixelRound) {
  Kind empty = box(0, 0, 6, 6);
  empty.draw = nullptr;
  // Blurred by 2 (margin 8): the glow reaches into the margin, not to its edge; drawn sharp in
  // the same margin: its pixels and a clear pixel round them; a kind that draws nothing.
  auto baked = bake({box(-10, -3, 10, 3), box(0, 0, 4, 4, 0), empty}, 2);
  ASSERT_TRUE(baked);
  const auto parts = drawnParts(*baked);
  ASSERT_EQ(parts.size(), 3u);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const Float4& cell = baked->rects[k];
    const Float4& part = parts[k];
    EXPECT_GE(part[0], cell[0]);
    EXPECT_GE(part[1], cell[1]);
    EXPECT_LE(part[0] + part[2], cell[0] + cell[2]);
    EXPECT_LE(part[1] + part[3], cell[1] + cell[3]);
    // Every pixel of the cell that shows lies inside the part, a pixel or more from its edge
    // unless the cell ends there.
    for (int y = static_cast<int>(cell[1]); y < static_cast<int>(cell[1] + cell[3]); ++y)
      for (int x = static_cast<int>(cell[0]); x < static_cast<int>(cell[0] + cell[2]); ++x) {
        if (baked->image->pixel(x, y) == draw::Bitmap::Pixel{0, 0, 0, 0}) continue;
        const auto px = static_cast<float>(x), py = static_cast<float>(y);
        EXPECT_TRUE(px >= part[0] + 1 || part[0] == cell[0]) << x << "," << y;
        EXPECT_TRUE(px + 1 <= part[0] + part[2] - 1 || part[0] + part[2] == cell[0] + cell[2])
            << x << "," << y;
        EXPECT_TRUE(py >= part[1] + 1 || part[1] == cell[1]) << x << "," << y;
        EXPECT_TRUE(py + 1 <= part[1] + part[3] - 1 || part[1] + part[3] == cell[1] + cell[3])
            << x << "," << y;
      }
  }
  // The blurred box's transparent rim is left out; the sharp one keeps a clear pixel each side.
  EXPECT_LT(parts[0][2] * parts[0][3], baked->rects[0][2] * baked->rects[0][3]);
  EXPECT_EQ(parts[1], (Float4{baked->rects[1][0] + 7, baked->rects[1][1] + 7, 6, 6}));
  EXPECT_EQ(parts[2][2] * parts[2][3], 0);
}

}  // namespace
}  // namespace marquo
