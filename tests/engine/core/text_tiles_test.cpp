// Text strips drawn ahead on threads of their own: the same tiles as strips drawn at the look-up,
// each drawn once, errors handed to the look-up, and a renderer let go while they are drawn.
#include "engine/core/text_tiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/renderer.h"
#include "engine/core/renderer_probe.h"
#include "tests/engine/core/board_fixture.h"

namespace marquo {
namespace {

using GpuTextTiles = testing::GpuBoard;

// A sprite of `box` with a glyph-like pattern of bars, counting its drawings (on any thread).
TextSprite barsSprite(const std::string& key, draw::Rect box, std::shared_ptr<std::atomic<int>> draws) {
  TextSprite sprite;
  sprite.key = key;
  sprite.box = box;
  sprite.draw = [box, draws](draw::Canvas& canvas) {
    ++*draws;
    for (double x = box.minX(); x < box.maxX(); x += 7)
      canvas.fillRect({x, box.minY(), 3, box.height * (0.4 + 0.6 * ((static_cast<int>(x) / 7) % 2))},
                      draw::Color{1, 0.8, 0.2, 1});
  };
  return sprite;
}

TEST_F(GpuTextTiles, StripsDrawnAheadAreTheStripsDrawnAtTheLookUp) {
  struct Case {
    const char* name;
    double scale;
    draw::Rect box;
    double sigma;
    std::optional<TextTiles::Reach> reach;
    std::size_t tiles;
  };
  const Case cases[] = {
      // 20,000 points at scale 1, sigma 2: three strips, the view reaching into the first two.
      {"long text, a view over a seam", 1, {0, 0, 19988, 30}, 2, TextTiles::Reach{8000, 8300}, 2},
      {"long text, every strip", 1, {0, 0, 19988, 30}, 2, std::nullopt, 3},
      // A glow wider than TILE_SIGMA_LIMIT pixels is drawn on a coarser grid.
      {"a wide glow", 2, {-5, 3, 300, 80}, 14, std::nullopt, 1},
      {"no glow", 2, {0, 0, 120, 40}, 0, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto drawsAtOnce = std::make_shared<std::atomic<int>>(0),
         drawsAhead = std::make_shared<std::atomic<int>>(0);
    Renderer atOnce(sShared, 320, 180, c.scale), ahead(sShared, 320, 180, c.scale);
    const auto expected =
        probeOf(atOnce).tiles().tilesFor(barsSprite("t|bars", c.box, drawsAtOnce), c.sigma, 1, c.reach);
    const TextSprite sprite = barsSprite("t|bars", c.box, drawsAhead);
    probeOf(ahead).tiles().drawAhead(sprite, c.sigma, 1, c.reach);
    const auto tiles = probeOf(ahead).tiles().tilesFor(sprite, c.sigma, 1, c.reach);
    ASSERT_EQ(tiles.size(), c.tiles);
    ASSERT_EQ(expected.size(), c.tiles);
    // Only the strips wanted were drawn, each once: ahead, not again at the look-up.
    EXPECT_EQ(drawsAhead->load(), static_cast<int>(c.tiles));
    EXPECT_EQ(drawsAtOnce->load(), static_cast<int>(c.tiles));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(tiles[i].x, expected[i].x);
      EXPECT_EQ(tiles[i].y, expected[i].y);
      EXPECT_EQ(tiles[i].core, expected[i].core);
      EXPECT_EQ(tiles[i].drawn, expected[i].drawn);
      EXPECT_EQ(tiles[i].texel, expected[i].texel);
      ASSERT_EQ(tiles[i].tex->width(), expected[i].tex->width());
      ASSERT_EQ(tiles[i].tex->height(), expected[i].tex->height());
      EXPECT_TRUE(tiles[i].tex->readBytes() == expected[i].tex->readBytes());
    }
    // Drawing ahead again finds every strip made, and the look-up after it draws nothing.
    probeOf(ahead).tiles().drawAhead(sprite, c.sigma, 1, c.reach);
    probeOf(ahead).tiles().tilesFor(sprite, c.sigma, 1, c.reach);
    EXPECT_EQ(drawsAhead->load(), static_cast<int>(c.tiles));
  }
}

TEST_F(GpuTextTiles, AnErrorInAStripDrawnAheadReachesTheLookUp) {
  Renderer renderer(sShared, 100, 100, 1);
  TextSprite sprite;
  sprite.key = "t|broken";
  sprite.box = {0, 0, 40, 10};
  sprite.draw = [](draw::Canvas&) { throw std::runtime_error("no glyphs"); };
  TextTiles& tiles = probeOf(renderer).tiles();
  EXPECT_NO_THROW(tiles.drawAhead(sprite, 1, 1));
  EXPECT_THROW(tiles.tilesFor(sprite, 1, 1), std::runtime_error);
  // The strip stays unmade and is drawn again at the next look-up, as one drawn there would be.
  EXPECT_THROW(tiles.tilesFor(sprite, 1, 1), std::runtime_error);
}

TEST_F(GpuTextTiles, ARendererLetGoWhileItsStripsAreDrawnWaitsForThem) {
  auto finished = std::make_shared<std::atomic<int>>(0);
  {
    Renderer renderer(sShared, 320, 180, 1);
    TextSprite sprite = barsSprite("t|long", {0, 0, 40000, 60}, std::make_shared<std::atomic<int>>(0));
    sprite.draw = [inner = sprite.draw, finished](draw::Canvas& canvas) {
      inner(canvas);
      ++*finished;
    };
    probeOf(renderer).tiles().drawAhead(sprite, 3, 1);
  }
  // Every strip (five of them) was drawn to its end before the renderer was gone.
  EXPECT_EQ(finished->load(), 5);
}

}  // namespace
}  // namespace marquo
