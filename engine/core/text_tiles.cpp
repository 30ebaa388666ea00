#include "engine/core/text_tiles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/tile_key.h"
#include "platform/draw/cairo_canvas.h"
#include "platform/gpu/gaussian_blur.h"

namespace marquo {

const std::vector<TextTiles::Tile>& TextTiles::tilesFor(const TextSprite& sprite, double sigma, double pitch,
                                                        gpu::CommandBuffer& cb) {
  std::string& key = mKeyNext;
  TileKey{sprite.key, sigma}.writeInto(key);
  if (const std::vector<Tile>* hit = mCache.find(key)) return *hit;
  // The new entry is the most recently used, so it is never the one dropped.
  const std::vector<Tile>& entry = mCache.insert(key, drawTiles(sprite, sigma, pitch, cb));
  mCache.trim(key);
  return entry;
}

std::vector<TextTiles::Tile> TextTiles::drawTiles(const TextSprite& sprite, double sigma, double pitch,
                                                  gpu::CommandBuffer& cb) const {
  const double scale = mScale;
  const std::shared_ptr<Shared>& shared = mShared;
  // Room round the text for its glow and for the dots that sample it.
  const double grow = std::ceil(pitch + 3 * sigma);
  const draw::Rect box = sprite.box.insetBy(-grow, -grow);
  const double widthPx = std::ceil(box.width * scale);
  const double heightPx = std::ceil(box.height * scale);
  const double padPx = std::ceil(3 * sigma * scale) + 2;
  std::vector<Tile> made;
  // Text taller than a strip, or wider than a pixel count can hold, cannot become a texture: it
  // draws no tiles (a block of an absurd size from a document must not ask for terabytes). Nor
  // does a glow whose margins leave no room in a strip.
  if (widthPx >= 1 && heightPx >= 1 && heightPx <= STRIP_LIMIT && widthPx <= WIDTH_LIMIT &&
      2 * padPx < STRIP_LIMIT) {
    const int wpx = static_cast<int>(widthPx), hpx = static_cast<int>(heightPx);
    const int pad = static_cast<int>(padPx);
    const int limit = STRIP_LIMIT - 2 * pad;
    const auto sigmaPx = static_cast<float>(std::max(sigma * scale, 0.01));
    auto blur = gpu::GaussianBlur::make(shared->device, sigmaPx);
    for (int x = 0; x < wpx;) {
      const int extent = std::min(wpx - x, limit);
      const int x0 = x - pad < 1 ? 0 : x - pad;
      const int x1 = std::min(x + extent + pad, wpx);
      const int stripWidth = x1 - x0;
      // A strip of large text holds millions of pixels: the drawing lives only until it is
      // uploaded, and the texture it goes into is blurred in place.
      auto blurred = shared->device->makeTexture(stripWidth, hpx, gpu::PixelFormat::RGBA8);
      if (!blurred) {
        x += extent;
        continue;
      }
      draw::Rect drawn;
      {
        draw::Bitmap bitmap(stripWidth, hpx);
        {
          draw::CairoCanvas canvas(bitmap);
          canvas.scale(scale, scale);
          canvas.translate(-box.minX() - x0 / scale, -box.minY());
          sprite.draw(canvas);
        }
        blurred->replace(bitmap.data(), bitmap.stride());
        drawn = bitmap.shownWithin(0, 0, stripWidth, hpx, (blur ? blur->reach() : 0) + 1);
      }
      if (blur) blur->encode(cb, blurred, blurred);
      made.push_back(
          {blurred, x0 / scale + box.minX(), box.minY(),
           draw::Rect{static_cast<double>(x - x0), 0, static_cast<double>(extent), static_cast<double>(hpx)},
           drawn});
      x += extent;
    }
  }
  return made;
}

}  // namespace marquo
