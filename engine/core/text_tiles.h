#pragma once
// The text tiles: a text sprite drawn once with Cairo, uploaded and blurred by the glow sigma
// into strips of at most STRIP_LIMIT pixels, and kept in a cache of TILE_CACHE entries by the
// sprite's key and the sigma. The renderer of one view size owns one; engine's thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lru_cache.h"
#include "engine/core/shared.h"
#include "engine/text/laid.h"
#include "platform/draw/geometry.h"
#include "platform/gpu/gpu.h"

namespace marquo {

class TextTiles {
 public:
  // A blurred strip of a text sprite: the texture, the place of its top-left corner in points,
  // and the rectangle in the strip's pixels that it contributes (the strip without the margin
  // it shares with its neighbours).
  struct Tile {
    std::shared_ptr<gpu::Texture> tex;
    double x = 0;
    double y = 0;
    draw::Rect core;
    // The part of the tile (its pixels) that holds anything: the drawing's pixels grown by the
    // blur's reach and a pixel for a bilinear read; empty when nothing shows.
    draw::Rect drawn;
  };

  static constexpr int TILE_CACHE = 32;
  static constexpr int STRIP_LIMIT = 8192;
  // The widest text, in pixels, that is cut into strips.
  static constexpr double WIDTH_LIMIT = 1 << 24;

  // Tiles drawn at `scale` pixels a point on the shared device.
  TextTiles(std::shared_ptr<Shared> shared, double scale) : mShared(std::move(shared)), mScale(scale) {}

  // The sprite's blurred tiles for a glow sigma and dot pitch in points, from the cache or drawn,
  // uploaded and blurred on `cb` (at most 8192 pixels a strip; none for text taller than a strip
  // or wider than WIDTH_LIMIT pixels, or for a strip the device cannot hold). Counts as a use of
  // the entry; inserting a 33rd entry drops the least recently used one. The list is the cache's
  // own, valid until the next call.
  const std::vector<Tile>& tilesFor(const TextSprite& sprite, double sigma, double pitch,
                                    gpu::CommandBuffer& cb);

  // The cache, for its size, keys and counters.
  const LruCache<std::vector<Tile>>& cache() const { return mCache; }

 private:
  // The sprite drawn, uploaded and blurred into its strips.
  std::vector<Tile> drawTiles(const TextSprite& sprite, double sigma, double pitch,
                              gpu::CommandBuffer& cb) const;

  std::shared_ptr<Shared> mShared;
  double mScale;
  LruCache<std::vector<Tile>> mCache{TILE_CACHE};
  std::string mKeyNext;  // the key being looked up
};

}  // namespace marquo
