// A text far wider than the view: its tiles are drawn only where they reach into what shows,
// and the strips it keeps stay few however far it slides.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/renderer.h"
#include "engine/core/renderer_probe.h"
#include "tests/engine/core/board_fixture.h"

namespace marquo {
namespace {

using GpuLongTextTiles = testing::GpuBoard;

// A sprite 100,000 points wide that counts its drawings.
TextSprite longSprite(int* draws) {
  TextSprite sprite;
  sprite.key = "t|long";
  // sigma 2 at scale 1: pad 8; pitch 0 grows the box by 6 on each side to 100,000 pixels, cut
  // into strips whose cores are 8176 pixels wide: 13 of them.
  sprite.box = {0, 0, 99988, 2};
  sprite.draw = [draws](draw::Canvas& canvas) {
    ++*draws;
    canvas.fillRect({0, 0, 99988, 2}, draw::Color{1, 1, 1, 1});
  };
  return sprite;
}

std::size_t stripsHeld(Renderer& renderer) {
  std::size_t held = 0;
  const TextTiles::Entry* entry = probeOf(renderer).tiles().cache().peek("t|long|2.0");
  if (!entry) return 0;
  for (const auto& [strip, width] : entry->strips) held += strip.tex ? 1u : 0u;
  return held;
}

TEST_F(GpuLongTextTiles, OnlyTheStripsThatReachIntoTheViewAreDrawn) {
  Renderer renderer(sShared, 100, 100, 1);
  int draws = 0;
  const TextSprite sprite = longSprite(&draws);

  const auto& first = probeOf(renderer).tiles().tilesFor(sprite, 2, 0, TextTiles::Reach{0, 100});
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].x, -6);
  EXPECT_EQ(first[0].core, (draw::Rect{0, 0, 8176, 14}));
  EXPECT_EQ(draws, 1);

  // Across the first seam: the second strip is drawn, the first is reused.
  const auto& seam = probeOf(renderer).tiles().tilesFor(sprite, 2, 0, TextTiles::Reach{8100, 8200});
  ASSERT_EQ(seam.size(), 2u);
  EXPECT_EQ(seam[1].x, 8168 - 6);
  EXPECT_EQ(seam[1].core, (draw::Rect{8, 0, 8176, 14}));
  EXPECT_EQ(draws, 2);

  // Far along, the strips left behind are let go.
  const auto& far = probeOf(renderer).tiles().tilesFor(sprite, 2, 0, TextTiles::Reach{50000, 50100});
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(stripsHeld(renderer), 1u);

  // Without a reach every strip is given, as for a sprite that does not move with the text.
  EXPECT_EQ(probeOf(renderer).tiles().tilesFor(sprite, 2, 0).size(), 13u);
}

TEST_F(GpuLongTextTiles, ATextSlidingPastKeepsFewStrips) {
  Renderer renderer(sShared, 320, 180, 1);
  int draws = 0;
  const TextSprite sprite = longSprite(&draws);
  std::size_t most = 0;
  for (double x = -320; x < 100000; x += 1000) {
    const auto& tiles = probeOf(renderer).tiles().tilesFor(sprite, 2, 0, TextTiles::Reach{x, x + 320});
    EXPECT_FALSE(tiles.empty()) << x;
    most = std::max(most, stripsHeld(renderer));
  }
  // Each strip is drawn once on the way, and no more than the strips round the view are held.
  EXPECT_EQ(draws, 13);
  EXPECT_LE(most, 4u);
}

}  // namespace
}  // namespace marquo
