/*
 * Pins the defaults of a layout and a sprite that nothing has filled in, so callers can query or
 * draw them without checking first.
 */
#include "engine/text/laid.h"

#include <gtest/gtest.h>

#include "platform/draw/recording_canvas.h"

namespace marquo {
namespace {

TEST(Laid, EmptyLayoutHasNothingToShow) {
  Laid laid;
  EXPECT_EQ(laid.w, 0);
  EXPECT_EQ(laid.h, 0);
  EXPECT_EQ(laid.cy, 0);
  EXPECT_FALSE(laid.cx.has_value());
  EXPECT_EQ(laid.top, 0);
  EXPECT_EQ(laid.drawn, 0);
  for (double t : {0.0, 1.7e12, -5.0}) {
    EXPECT_TRUE(laid.sprites(t).empty());
    EXPECT_EQ(laid.key(t), "");
  }
  // The centre is half the width until cx is set, which then wins.
  laid.w = 40;
  EXPECT_EQ(laid.centreX(), 20);
  laid.cx = 7;
  EXPECT_EQ(laid.centreX(), 7);
}

TEST(Laid, SpriteWithoutOpacityIsFullyOpaqueAndDrawsNothing) {
  TextSprite sprite;
  EXPECT_EQ(sprite.sigma, -1);
  for (double ms : {0.0, 1000.0, 123456.0}) EXPECT_EQ(sprite.opacity(ms), 1);
  // opacityAt must answer 1 even when no function is held to call.
  sprite.opacity = nullptr;
  EXPECT_EQ(sprite.opacityAt(5), 1);
  draw::RecordingCanvas canvas;
  sprite.draw(canvas);
  EXPECT_TRUE(canvas.calls().empty());
}

}  // namespace
}  // namespace marquo
