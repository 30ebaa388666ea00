// The text tiles of a huge view: a glow wider than any display's is drawn and blurred on a
// coarser grid, so that the view does not spend its time blurring millions of pixels by a
// hundred taps each, and the tiles kept between frames hold a bounded number of bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/renderer.h"
#include "engine/core/renderer_probe.h"
#include "tests/engine/core/board_fixture.h"

namespace marquo {
namespace {

using GpuHugeViewTiles = testing::GpuBoard;

TextSprite filled(draw::Rect box, std::string key = "t|glow") {
  TextSprite sprite;
  sprite.key = std::move(key);
  sprite.box = box;
  sprite.draw = [box](draw::Canvas& canvas) { canvas.fillRect(box, draw::Color{1, 1, 1, 1}); };
  return sprite;
}

TEST_F(GpuHugeViewTiles, GlowsUpToTheLimitKeepFullResolutionWiderOnesACoarserGrid) {
  struct Case {
    double sigma;
    int texel;
  } cases[] = {{TextTiles::TILE_SIGMA_LIMIT, 1}, {60, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sigma);
    Renderer renderer(sShared, 800, 800, 1);
    const auto tiles = probeOf(renderer).tiles().tilesFor(filled({0, 0, 600, 600}), c.sigma, 0);
    ASSERT_EQ(tiles.size(), 1u);
    const TextTiles::Tile& tile = tiles[0];
    // The box grows by 3 sigma a side; the tile's core and drawn part stay in its pixels.
    const double grown = 600 + 6 * c.sigma;
    EXPECT_EQ(tile.texel, c.texel);
    EXPECT_EQ(tile.core, (draw::Rect{0, 0, grown, grown}));
    EXPECT_EQ(tile.tex->width(), static_cast<int>(std::ceil(grown / c.texel)));
    EXPECT_EQ(tile.tex->height(), static_cast<int>(std::ceil(grown / c.texel)));
    EXPECT_GT(tile.drawn.width, 600);

    // Along the middle row the blurred fill rises through half at its edge, 3 sigma in, as a
    // Gaussian of the full sigma does: about 7 % of full one sigma and a half outside it.
    const auto bytes = tile.tex->readBytes();
    const int width = tile.tex->width(), row = tile.tex->height() / 2;
    auto alphaAt = [&](double pixel) {
      const int x = static_cast<int>(pixel / c.texel);
      return bytes[static_cast<std::size_t>((row * width + x) * 4 + 3)] / 255.0;
    };
    EXPECT_NEAR(alphaAt(3 * c.sigma), 0.5, 0.06);
    EXPECT_NEAR(alphaAt(1.5 * c.sigma), 0.067, 0.04);
    EXPECT_NEAR(alphaAt(grown / 2), 1.0, 0.02);
  }
}

TEST_F(GpuHugeViewTiles, TilesBeyondTheByteBudgetAreDroppedOldestFirstAsAFrameStarts) {
  Renderer renderer(sShared, 100, 100, 1);
  // Sprites of 2048 × 2048 pixels (no glow, no dots): 16 MB of texture each.
  const std::size_t each = std::size_t{2048} * 2048 * 4;
  const std::size_t fit = TextTiles::TILE_BYTES / each, made = fit + 3;
  for (std::size_t i = 0; i < made; ++i)
    ASSERT_EQ(
        probeOf(renderer).tiles().tilesFor(filled({0, 0, 2048, 2048}, "t|" + std::to_string(i)), 0, 0).size(),
        1u);
  EXPECT_EQ(probeOf(renderer).tiles().cache().size(),
            made);  // within the count, the frame keeps what it made

  probeOf(renderer).tiles().trimBytes();
  EXPECT_EQ(probeOf(renderer).tiles().cache().size(), fit);
  for (std::size_t i = 0; i < made; ++i)
    EXPECT_EQ(probeOf(renderer).tiles().cache().contains("t|" + std::to_string(i) + "|0.0"), i >= made - fit)
        << i;
}

}  // namespace
}  // namespace marquo
