#include "engine/core/text_tiles.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/bitmap_blur.h"
#include "engine/core/tile_key.h"
#include "platform/draw/cairo_canvas.h"

namespace marquo {
namespace {

// The bytes of texture an entry's made strips hold.
std::size_t bytesOf(const TextTiles::Entry& entry) {
  std::size_t bytes = 0;
  for (const auto& [strip, width] : entry.strips) {
    if (strip.tex)
      bytes +=
          static_cast<std::size_t>(strip.tex->width()) * static_cast<std::size_t>(strip.tex->height()) * 4;
  }
  return bytes;
}

// What drawing one strip takes, held by value, so that a thread drawing it ahead shares nothing
// with the tiles but the sprite's drawing (whose text any thread may read).
struct StripJob {
  std::function<void(draw::Canvas&)> draw;
  double scale = 1;  // pixels a point
  double x = 0;      // the strip's top-left corner, points
  double y = 0;
  int width = 0;  // the strip's pixels
  int height = 0;
  int texel = 1;
  double sigma = 0;
};

StripJob jobOf(const TextTiles::Entry& entry, const TextTiles::Tile& strip, int stripWidth, double scale) {
  return StripJob{entry.draw, scale,          strip.x,     entry.box.minY(),
                  stripWidth, entry.heightPx, entry.texel, entry.sigma};
}

// Draws a strip with Cairo and blurs it; the rectangle that holds anything is told to `drawn`
// (when given) before the blur.
TextTiles::StripPixels drawStrip(const StripJob& job, std::promise<draw::Rect>* drawn = nullptr) {
  const int texel = job.texel;
  const int texWidth = (job.width + texel - 1) / texel, texHeight = (job.height + texel - 1) / texel;
  draw::Bitmap bitmap(texWidth, texHeight);
  {
    draw::CairoCanvas canvas(bitmap);
    canvas.scale(job.scale / texel, job.scale / texel);
    canvas.translate(-job.x, -job.y);
    job.draw(canvas);
  }
  // Beyond the drawing's pixels grown by the kernel's reach the strip is transparent before the
  // blur and after it, so only that rectangle is blurred and becomes the texture (a strip of large
  // text holds millions of pixels, many of them clear); a strip where nothing shows keeps one clear
  // texel.
  const int reach = job.sigma > 0 ? blurReach(job.sigma) : 0;
  const draw::Rect shown = bitmap.shownWithin(0, 0, texWidth, texHeight, reach + 1);
  if (drawn) drawn->set_value(shown);
  const PixelBox box{static_cast<int>(shown.minX()), static_cast<int>(shown.minY()),
                     static_cast<int>(shown.maxX()), static_cast<int>(shown.maxY())};
  if (shown.empty()) return {draw::Bitmap(1, 1), shown};
  return {blurred(bitmap, job.sigma, BlurEdge::transparent, box), shown};
}

// The same on a thread of its own: an error before the rectangle is told reaches both futures.
TextTiles::StripPixels drawStripAhead(const StripJob& job, std::promise<draw::Rect>& drawn) {
  try {
    return drawStrip(job, &drawn);
  } catch (...) {
    try {
      drawn.set_exception(std::current_exception());
    } catch (const std::future_error&) {
      // The rectangle was told already.
    }
    throw;
  }
}

// The size of the texture of a strip's part that holds `drawn`.
std::pair<int, int> partSize(const draw::Rect& drawn) {
  if (drawn.empty()) return {1, 1};
  return {static_cast<int>(drawn.width), static_cast<int>(drawn.height)};
}

}  // namespace

const std::vector<TextTiles::Tile>& TextTiles::tilesFor(const TextSprite& sprite, double sigma, double pitch,
                                                        const std::optional<Reach>& reach) {
  Entry& entry = entryFor(sprite, sigma, pitch);
  // A strip is wanted when its core reaches into the reach; one made earlier (or started ahead)
  // is kept while it lies within a strip's width of it, so a text sliding past is not drawn again
  // at each step.
  const double keep = STRIP_LIMIT / mScale;
  entry.tiles.clear();
  for (std::size_t i = 0; i < entry.strips.size(); ++i) {
    Tile& strip = entry.strips[i].first;
    const bool wanted = this->wanted(strip, reach);
    if (wanted && !strip.tex) makeStrip(entry, i);
    if (!wanted && reach) {
      const double from = strip.x + strip.core.minX() / mScale, to = from + strip.core.width / mScale;
      if (to < reach->minX - keep || from > reach->maxX + keep) {
        strip.tex.reset();
        entry.ahead[i] = {};
      }
    }
    if (wanted && strip.tex) entry.tiles.push_back(strip);
  }
  return entry.tiles;
}

void TextTiles::drawAhead(const TextSprite& sprite, double sigma, double pitch,
                          const std::optional<Reach>& reach) {
  Entry& entry = entryFor(sprite, sigma, pitch);
  for (std::size_t i = 0; i < entry.strips.size(); ++i) {
    const auto& [strip, stripWidth] = entry.strips[i];
    if (strip.tex || entry.ahead[i].pixels.valid() || !wanted(strip, reach)) continue;
    try {
      std::promise<draw::Rect> drawn;
      Entry::Ahead started;
      started.drawn = drawn.get_future();
      started.pixels = std::async(
          std::launch::async, [job = jobOf(entry, strip, stripWidth, mScale),
                               drawn = std::move(drawn)]() mutable { return drawStripAhead(job, drawn); });
      entry.ahead[i] = std::move(started);
    } catch (const std::system_error&) {
      // No thread to spare: `tilesFor` draws it.
    }
  }
}

TextTiles::Entry& TextTiles::entryFor(const TextSprite& sprite, double sigma, double pitch) {
  std::string& key = mKeyNext;
  TileKey{sprite.key, sigma}.writeInto(key);
  if (Entry* entry = mCache.find(key)) return *entry;
  // The new entry is the most recently used, so it is never the one dropped.
  Entry& entry = mCache.insert(key, planTiles(sprite, sigma, pitch));
  mCache.trim(key);
  return entry;
}

bool TextTiles::wanted(const Tile& strip, const std::optional<Reach>& reach) const {
  const double from = strip.x + strip.core.minX() / mScale, to = from + strip.core.width / mScale;
  return !reach || (to >= reach->minX && from <= reach->maxX);
}

void TextTiles::trimBytes() {
  mCache.trimWeight(TILE_BYTES, bytesOf);
}

TextTiles::Entry TextTiles::planTiles(const TextSprite& sprite, double sigma, double pitch) const {
  const double scale = mScale;
  Entry entry;
  // Room round the text for its glow and for the dots that sample it.
  const double grow = std::ceil(pitch + 3 * sigma);
  entry.box = sprite.box.insetBy(-grow, -grow);
  entry.draw = sprite.draw;
  const double widthPx = std::ceil(entry.box.width * scale);
  const double heightPx = std::ceil(entry.box.height * scale);
  const double padPx = std::ceil(3 * sigma * scale) + 2;
  // Text taller than a strip, or wider than a pixel count can hold, cannot become a texture: it
  // draws no tiles (a block of an absurd size from a document must not ask for terabytes). Nor
  // does a glow whose margins leave no room in a strip.
  if (!(widthPx >= 1 && heightPx >= 1 && heightPx <= STRIP_LIMIT && widthPx <= WIDTH_LIMIT &&
        2 * padPx < STRIP_LIMIT)) {
    return entry;
  }
  const int wpx = static_cast<int>(widthPx);
  const int pad = static_cast<int>(padPx);
  const int limit = STRIP_LIMIT - 2 * pad;
  entry.heightPx = static_cast<int>(heightPx);
  // The pad keeps sigma below a strip's width, so the texel stays small.
  const double sigmaPx = std::max(sigma * scale, 0.01);
  entry.texel = sigmaPx > TILE_SIGMA_LIMIT ? static_cast<int>(std::ceil(sigmaPx / TILE_SIGMA_LIMIT)) : 1;
  entry.sigma = sigmaPx / entry.texel;
  for (int x = 0; x < wpx;) {
    const int extent = std::min(wpx - x, limit);
    const int x0 = x - pad < 1 ? 0 : x - pad;
    const int x1 = std::min(x + extent + pad, wpx);
    Tile strip;
    strip.x = x0 / scale + entry.box.minX();
    strip.y = entry.box.minY();
    strip.core = draw::Rect{static_cast<double>(x - x0), 0, static_cast<double>(extent), heightPx};
    strip.texel = entry.texel;
    entry.strips.emplace_back(std::move(strip), x1 - x0);
    x += extent;
  }
  entry.ahead.resize(entry.strips.size());
  return entry;
}

void TextTiles::makeStrip(Entry& entry, std::size_t index) const {
  auto& [strip, stripWidth] = entry.strips[index];
  gpu::Device& device = *mShared->device;
  std::shared_ptr<gpu::Texture> texture;
  StripPixels pixels;
  if (entry.ahead[index].pixels.valid()) {
    // Taken out first, so that an error leaves the strip to be drawn here at the next look-up.
    Entry::Ahead ahead = std::move(entry.ahead[index]);
    entry.ahead[index] = {};
    // The texture is made while the blur goes on.
    const auto [width, height] = partSize(ahead.drawn.get());
    texture = device.makeTexture(width, height, gpu::PixelFormat::RGBA8);
    pixels = ahead.pixels.get();
  } else {
    pixels = drawStrip(jobOf(entry, strip, stripWidth, mScale));
    texture = device.makeTexture(pixels.part.width(), pixels.part.height(), gpu::PixelFormat::RGBA8);
  }
  if (!texture) return;
  texture->replace(pixels.part.data(), pixels.part.stride());
  strip.tex = std::move(texture);
  const int texel = entry.texel;
  const draw::Rect& drawn = pixels.drawn;
  strip.drawn = draw::Rect{drawn.x * texel, drawn.y * texel, drawn.width * texel, drawn.height * texel};
}

}  // namespace marquo
