#include "installer/wallpaper/filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace marquo::installer {
namespace {

using Pixel = draw::Bitmap::Pixel;

draw::Bitmap picture(int width, int height, const std::function<Pixel(int, int)>& colour) {
  draw::Bitmap image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, colour(x, y));
  return image;
}

Pixel grey(std::uint8_t value, std::uint8_t fourth = 255) {
  return {value, value, value, fourth};
}

TEST(WallpaperDots, AUniformPictureStaysUniformAndOpaque) {
  const draw::Bitmap image = picture(64, 48, [](int, int) { return Pixel{200, 100, 50, 255}; });
  const auto out = Wallpaper::dots(image, 8);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->width(), 64);
  ASSERT_EQ(out->height(), 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(out->pixel(x, y), (Pixel{200, 100, 50, 255})) << x << "," << y;
}

TEST(WallpaperDots, APictureInsideOneDotBecomesItsAverage) {
  // 9 × 9 pixels at pitch 16 lie in one cell and all within 0.7 dot radii (6.56 px · 0.925) of
  // its centre: every pixel takes the cell's colour, the average 9 · 162 / 81 = 18.
  const draw::Bitmap image = picture(9, 9, [](int x, int) { return grey(x == 0 ? 162 : 0); });
  const auto out = Wallpaper::dots(image, 16);
  ASSERT_TRUE(out);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(out->pixel(x, y), grey(18)) << x << "," << y;
}

TEST(WallpaperDots, TheDotTakesItsCalmedCoreAndTheGapItsCalmedRim) {
  // 13 × 13 pixels at pitch 16: one cell, dot radius 6.56 px. The 113 pixels within 6 px of the
  // centre are its core (100), the other 56 its rim (200): average 22500 / 169 = 133.14, core
  // 100 + 0.55 · 33.14 = 118.22, rim 200 − 0.55 · 66.86 = 163.22. The empty cells round it lend
  // the pixel's own rim colour, so the gap is 163.22 everywhere.
  const draw::Bitmap image = picture(13, 13, [](int x, int y) {
    const int a = x - 6, b = y - 6;
    return grey(a * a + b * b <= 36 ? 100 : 200);
  });
  const auto out = Wallpaper::dots(image, 16);
  ASSERT_TRUE(out);
  const struct {
    int a, b;
    std::uint8_t value;
  } cases[] = {
      {0, 0, 118},  // at the dot's centre: mask 1, the core colour
      {3, 3, 118},  // 4.24 px, within 0.7 radii: still mask 1
      {4, 4, 132},  // 5.66 px: mask 0.7035, 163.22 − 0.7035 · 45 = 131.57
      {5, 3, 135},  // 5.83 px: mask 0.6194
      {6, 0, 139},  // 6 px: mask 0.5345
      {6, 6, 163},  // 8.49 px, beyond 1.15 radii: the gap alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
    EXPECT_EQ(out->pixel(6 + c.a, 6 + c.b), grey(c.value));
    EXPECT_EQ(out->pixel(6 - c.a, 6 - c.b), grey(c.value)) << "mirrored";
  }
}

TEST(WallpaperDots, OddRowsAreShiftedByHalfAPitch) {
  // 33 × 29 pixels at pitch 8: rows 7 px apart round the centre (16.5, 14.5). One white pixel at
  // each dot's centre, the odd rows' dots 4 px to the right, lights those dots above their gaps.
  const auto isCentre = [](int x, int y) {
    if ((y - 14) % 7 != 0) return false;
    const int r = (y - 14) / 7;
    const int shift = (r % 2 != 0) ? 4 : 0;
    return (x - 16 - shift) % 8 == 0;
  };
  const draw::Bitmap image = picture(33, 29, [&](int x, int y) { return grey(isCentre(x, y) ? 255 : 0); });
  const auto out = Wallpaper::dots(image, 8);
  ASSERT_TRUE(out);
  for (const int r : {-1, 0, 1}) {
    SCOPED_TRACE("row " + std::to_string(r));
    const int y = 14 + 7 * r;
    const int dot = 16 + ((r % 2 != 0) ? 4 : 0);
    const int gap = dot + 4;
    EXPECT_GT(out->pixel(dot, y)[0], out->pixel(gap, y)[0] + 1);
    EXPECT_EQ(out->pixel(dot, y), out->pixel(dot + 8, y)) << "one dot like the next";
  }
}

TEST(WallpaperDots, NoPictureForAnEmptyImageOrAPitchBelowOne) {
  EXPECT_FALSE(Wallpaper::dots(draw::Bitmap(), 8));
  EXPECT_FALSE(Wallpaper::dots(picture(4, 4, [](int, int) { return grey(9); }), 0));
}

SkyBody body(double x, double y, double r, Float4 colour, bool sun) {
  SkyBody made;
  made.x = x;
  made.y = y;
  made.r = r;
  made.color = colour;
  made.sun = sun;
  return made;
}

TEST(WallpaperGlow, TheSunLiftsEachChannelByItsColourAndTheGaussian) {
  // Sun at the centre of 5 × 5 black pixels, r = 1 (reach 1.6), strength 0.5.
  const auto out = Wallpaper::glow(picture(5, 5, [](int, int) { return grey(0); }),
                                   {body(2.5, 2.5, 1, {1.f, 0.5f, 0.f, 1.f}, true)});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixel(2, 2), (Pixel{128, 64, 0, 255})) << "255 · 0.5 = 127.5 rounds away from zero";
  EXPECT_EQ(out->pixel(3, 2), (Pixel{86, 43, 0, 255})) << "one pixel off: 0.5 · e^(−1/2.56)";
  EXPECT_EQ(out->pixel(0, 0), (Pixel{6, 3, 0, 255})) << "the corner: 0.5 · e^(−8/2.56)";
}

TEST(WallpaperGlow, TheMoonGlowsAtItsOwnStrengthTimesItsAlpha) {
  const auto out = Wallpaper::glow(picture(3, 3, [](int, int) { return grey(55); }),
                                   {body(1.5, 1.5, 2, {1.f, 1.f, 1.f, 0.5f}, false)});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixel(1, 1), grey(85)) << "55 + 200 · 0.3 · 0.5 = 85";
}

TEST(WallpaperGlow, BodiesThatAddNothingLeaveThePictureAsItWas) {
  const draw::Bitmap image = picture(6, 4, [](int x, int y) {
    return Pixel{std::uint8_t(x * 40), std::uint8_t(y * 60), 7, 255};
  });
  const struct {
    const char* name;
    SkyBody body;
  } cases[] = {
      {"radius 0", body(3, 2, 0, {1.f, 1.f, 1.f, 1.f}, true)},
      {"alpha 0", body(3, 2, 2, {1.f, 1.f, 1.f, 0.f}, true)},
      {"far left", body(-50, 2, 2, {1.f, 1.f, 1.f, 1.f}, true)},
      {"far below", body(3, 1e30, 2, {1.f, 1.f, 1.f, 1.f}, false)},
      {"no place", body(std::nan(""), 2, 2, {1.f, 1.f, 1.f, 1.f}, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = Wallpaper::glow(image, {c.body});
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, image);
  }
}

TEST(WallpaperGlow, WithoutBodiesThePictureComesBackUntouched) {
  const draw::Bitmap image = picture(3, 2, [](int x, int) { return grey(std::uint8_t(x), 9); });
  const auto out = Wallpaper::glow(image, {});
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, image) << "not even the fourth byte is set";
}

TEST(WallpaperGlow, WhiteStaysWhiteAndASunAtTheEdgeBrightensOnlyInside) {
  const auto white = Wallpaper::glow(
      picture(8, 8, [](int, int) { return grey(255); }),
      {body(4, 4, 3, {1.f, 1.f, 1.f, 1.f}, true), body(4, 4, 3, {1.f, 1.f, 1.f, 1.f}, false)});
  ASSERT_TRUE(white);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(white->pixel(x, y), grey(255));

  const auto edge = Wallpaper::glow(picture(8, 8, [](int, int) { return grey(0); }),
                                    {body(0, 4, 1, {1.f, 1.f, 1.f, 1.f}, true)});
  ASSERT_TRUE(edge);
  EXPECT_GT(edge->pixel(0, 4)[0], 100);
  EXPECT_EQ(edge->pixel(7, 4)[0], 0) << "beyond three reaches";
}

}  // namespace
}  // namespace marquo::installer
