#pragma once
// The text tiles: a text sprite drawn with Cairo, blurred by the glow sigma and uploaded, in
// strips of at most STRIP_LIMIT pixels, each strip made only once some of it is wanted, and kept
// in a cache of TILE_CACHE entries (and at most TILE_BYTES of texture between frames) by the
// sprite's key and the sigma. The renderer of one view size owns one; engine's thread only
// (a strip started ahead is drawn and blurred on a thread of its own, which touches nothing of
// the tiles; its texture is made on the engine's thread).
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/lru_cache.h"
#include "engine/core/shared.h"
#include "engine/text/laid.h"
#include "platform/draw/geometry.h"
#include "platform/gpu/gpu.h"

namespace marquo {

class TextTiles {
 public:
  // A blurred strip of a text sprite: the texture of the part of it that holds anything, the
  // place of the strip's top-left corner in points, and the rectangle in the strip's pixels that
  // it contributes (the strip without the margin it shares with its neighbours).
  struct Tile {
    std::shared_ptr<gpu::Texture> tex;  // the `drawn` part; one clear texel when nothing shows
    double x = 0;
    double y = 0;
    draw::Rect core;
    // The part of the tile (its pixels) that holds anything: the drawing's pixels grown by the
    // blur's reach and a pixel for a bilinear read; empty when nothing shows.
    draw::Rect drawn;
    // The strip's pixels a texel of `tex` spans: 1, or more for a glow wider than TILE_SIGMA_LIMIT
    // (`core` and `drawn` stay in the strip's pixels).
    int texel = 1;
  };
  // A strip drawn and blurred, before it becomes a texture: the part of it that holds anything
  // (one clear texel when nothing shows) and that part's rectangle in the strip's texels (empty
  // when nothing shows).
  struct StripPixels {
    draw::Bitmap part;
    draw::Rect drawn;
  };
  // A sprite's strips: all of them planned when the sprite is first asked for, each drawn and
  // blurred only once some of it is wanted, and let go again once it lies far from what is.
  struct Entry {
    std::vector<Tile> tiles;  // the strips made that the last look-up wanted, in order
    // Every strip, its texture absent until made, with its width in pixels.
    std::vector<std::pair<Tile, int>> strips;
    // One a strip: valid while the strip, started ahead, is being drawn off the engine's thread
    // (the rectangle that holds anything is known once Cairo has drawn it, before the blur ends,
    // so that its texture is made meanwhile). Letting one go waits for its thread.
    struct Ahead {
      std::future<draw::Rect> drawn;
      std::future<StripPixels> pixels;
    };
    std::vector<Ahead> ahead;
    std::function<void(draw::Canvas&)> draw;
    draw::Rect box;  // the sprite's box grown by the glow and the dots, points
    int heightPx = 0;
    int texel = 1;     // strip pixels a texel spans
    double sigma = 0;  // the blur's sigma in texels; none when not positive
  };
  // An x range of a sprite's own coordinates, in points.
  struct Reach {
    double minX = 0;
    double maxX = 0;
  };

  static constexpr int TILE_CACHE = 32;
  // The most the text tiles' textures may hold between frames, in bytes: at most 32 sprites, but
  // not 32 sprites as large as a huge view makes them.
  static constexpr std::size_t TILE_BYTES = std::size_t{256} << 20;
  static constexpr int STRIP_LIMIT = 8192;
  // The widest glow, in pixels, that a text tile is blurred with at full resolution. The glow
  // grows with the view (about 22 pixels on the largest displays, 6K at scale 2), and the cost of
  // a tile's blur with its pixels times its reach; a wider one is drawn and blurred on a grid
  // coarse enough to bring it back under this, which the text layer, drawn at half size, hardly
  // shows.
  static constexpr double TILE_SIGMA_LIMIT = 24;
  // The widest text, in pixels, that is cut into strips.
  static constexpr double WIDTH_LIMIT = 1 << 24;

  // Tiles drawn at `scale` pixels a point on the shared device.
  TextTiles(std::shared_ptr<Shared> shared, double scale) : mShared(std::move(shared)), mScale(scale) {}

  // The sprite's blurred tiles for a glow sigma and dot pitch in points, from the cache or drawn,
  // blurred and uploaded (at most 8192 pixels a strip; none for text taller than a strip
  // or wider than WIDTH_LIMIT pixels, or for a strip the device cannot hold). With a reach, only
  // the strips whose core reaches into it are given (and made when they are not yet), and strips
  // made earlier that lie more than a strip's width outside it are let go, so that a long text
  // costs what of it shows; without one, every strip. Counts as a use of the entry; inserting a
  // 33rd entry drops the least recently used one. The list is the cache's own, valid until the
  // next call.
  const std::vector<Tile>& tilesFor(const TextSprite& sprite, double sigma, double pitch,
                                    const std::optional<Reach>& reach = std::nullopt);
  // Starts drawing and blurring, each on a thread of its own, the strips that `tilesFor` with
  // the same arguments would make now, so that the engine's thread can encode other passes
  // meanwhile; `tilesFor` then waits for them and makes their textures, the same pixels as when
  // drawn there (an error in the drawing reaches the engine's thread there). A strip whose
  // thread cannot start is drawn by `tilesFor` as before. Counts as a use of the entry, as
  // `tilesFor` does.
  void drawAhead(const TextSprite& sprite, double sigma, double pitch,
                 const std::optional<Reach>& reach = std::nullopt);
  // Drops the least recently used entries while their textures hold more than TILE_BYTES (the
  // last one used stays); the renderer calls it as a frame starts.
  void trimBytes();

  // The cache, for its size, keys, counters and the strips each entry holds.
  const LruCache<Entry>& cache() const { return mCache; }

 private:
  // The sprite's entry at a sigma and pitch, planned and inserted when absent.
  Entry& entryFor(const TextSprite& sprite, double sigma, double pitch);
  // Whether a strip's core reaches into the reach (every strip without one).
  bool wanted(const Tile& strip, const std::optional<Reach>& reach) const;
  // The strips of a sprite at a sigma and pitch, none of them made yet.
  Entry planTiles(const TextSprite& sprite, double sigma, double pitch) const;
  // Uploads strip `index` of the entry, drawn and blurred ahead or here; it stays unmade when the
  // device cannot hold it.
  void makeStrip(Entry& entry, std::size_t index) const;

  std::shared_ptr<Shared> mShared;
  double mScale;
  LruCache<Entry> mCache{TILE_CACHE};
  std::string mKeyNext;  // the key being looked up
};

}  // namespace marquo
