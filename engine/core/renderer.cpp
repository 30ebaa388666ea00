#include "engine/core/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/cairo_canvas.h"
#include "platform/json/number_text.h"

namespace marquo {

namespace {

int halfOf(int side) {
  return std::max(1, side / 2);
}
int thirtySecondOf(int side) {
  return std::max(1, side / 32);
}

// The uniform block of the glow blur: radius (or direction), the tap count and the centre.
struct BlurBlock {
  float a = 0;
  float b = 0;
  float taps = 0;
  float c = 0;
};
static_assert(sizeof(BlurBlock) == 16);

// Writes a sprite's tile key into `key`, keeping its storage.
void writeTileKey(std::string& key, const TextSprite& sprite, double sigma) {
  key.assign(sprite.key);
  key += '|';
  appendNumber(key, sigma);
}

}  // namespace

Renderer::Renderer(std::shared_ptr<Shared> sharedResources, double width, double height,
                   double pixelsPerPoint)
    : shared(std::move(sharedResources)), W(width), H(height), scale(pixelsPerPoint) {
  full = {static_cast<int>(std::round(W * scale)), static_cast<int>(std::round(H * scale))};
  auto& device = *shared->device;
  const int hw = halfOf(full.first), hh = halfOf(full.second);
  const int sw = thirtySecondOf(full.first), sh = thirtySecondOf(full.second);
  using gpu::PixelFormat;
  textMargin = hw / 2;
  textLeft = -static_cast<float>(textMargin) * static_cast<float>(full.first) / static_cast<float>(hw);
  T = device.makeTexture(hw + 2 * textMargin, hh, PixelFormat::RGBA8);
  E = device.makeTexture(hw, hh, PixelFormat::RGBA16F);
  Lh = device.makeTexture(hw, hh, PixelFormat::RGBA8);
  Eh = device.makeTexture(hw, hh, PixelFormat::RGBA8);
  BL = device.makeTexture(hw, hh, PixelFormat::RGBA8);
  BE = device.makeTexture(hw, hh, PixelFormat::RGBA8);
  Bm = device.makeTexture(hw, hh, PixelFormat::RGBA16F);
  S = device.makeTexture(sw, sh, PixelFormat::RGBA16F);
  Sb = device.makeTexture(sw, sh, PixelFormat::RGBA16F);
  auto cb = shared->queue->commandBuffer();
  clear(*cb, {T, E, Lh, Eh, BL, BE, Bm, S, Sb}, fresh);
  cb->commit();
}

gpu::RenderPass Renderer::pass(const std::shared_ptr<gpu::Texture>& texture, gpu::Color colour) {
  return {{gpu::ColorAttachment(texture, gpu::LoadAction::Clear, colour)}};
}

void Renderer::clear(gpu::CommandBuffer& cb, const std::vector<std::shared_ptr<gpu::Texture>>& textures,
                     gpu::Color colour) {
  for (const auto& texture : textures) cb.render(pass(texture, colour)).end();
}

std::string Renderer::tileKey(const TextSprite& sprite, double sigma) {
  std::string key;
  writeTileKey(key, sprite, sigma);
  return key;
}

Renderer::TileEntry Renderer::planTiles(const TextSprite& sprite, double sigma, double pitch) const {
  TileEntry entry;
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
  entry.blur = gpu::GaussianBlur::make(shared->device, static_cast<float>(sigmaPx / entry.texel));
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
  return entry;
}

void Renderer::makeStrip(TileEntry& entry, Tile& strip, int stripWidth, gpu::CommandBuffer& cb) {
  const int texel = entry.texel;
  const int texWidth = (stripWidth + texel - 1) / texel, texHeight = (entry.heightPx + texel - 1) / texel;
  // A strip of large text holds millions of pixels: the drawing lives only until it is
  // uploaded, and the texture it goes into is blurred in place.
  auto blurred = shared->device->makeTexture(texWidth, texHeight, gpu::PixelFormat::RGBA8);
  if (!blurred) return;
  draw::Rect drawn;
  {
    draw::Bitmap bitmap(texWidth, texHeight);
    {
      draw::CairoCanvas canvas(bitmap);
      canvas.scale(scale / texel, scale / texel);
      canvas.translate(-strip.x, -entry.box.minY());
      entry.draw(canvas);
    }
    blurred->replace(bitmap.data(), bitmap.stride());
    drawn = bitmap.shownWithin(0, 0, texWidth, texHeight, (entry.blur ? entry.blur->reach() : 0) + 1);
  }
  if (entry.blur) entry.blur->encode(cb, blurred, blurred);
  strip.tex = std::move(blurred);
  strip.drawn = draw::Rect{drawn.x * texel, drawn.y * texel, drawn.width * texel, drawn.height * texel};
}

void Renderer::trimTiles() {
  const auto bytesOf = [](const TileEntry& entry) {
    std::size_t bytes = 0;
    for (const auto& [strip, width] : entry.strips) {
      if (strip.tex)
        bytes +=
            static_cast<std::size_t>(strip.tex->width()) * static_cast<std::size_t>(strip.tex->height()) * 4;
    }
    return bytes;
  };
  std::size_t total = 0;
  for (const auto& [key, entry] : tiles) total += bytesOf(entry);
  while (total > TILE_BYTES && tiles.size() > 1) {
    auto oldest = tiles.begin();
    for (auto it = tiles.begin(); it != tiles.end(); ++it)
      if (it->second.used < oldest->second.used) oldest = it;
    total -= bytesOf(oldest->second);
    tiles.erase(oldest);
  }
}

const std::vector<Renderer::Tile>& Renderer::tilesFor(const TextSprite& sprite, double sigma, double pitch,
                                                      gpu::CommandBuffer& cb,
                                                      const std::optional<Reach>& reach) {
  ++useCount;
  std::string& key = tileKeyNext;
  writeTileKey(key, sprite, sigma);
  auto found = tiles.find(key);
  if (found == tiles.end()) {
    found = tiles.emplace(key, planTiles(sprite, sigma, pitch)).first;
    // The new entry is the most recently used, so it is never the one dropped.
    found->second.used = useCount;
    if (tiles.size() > TILE_CACHE) {
      auto oldest = tiles.begin();
      for (auto it = tiles.begin(); it != tiles.end(); ++it)
        if (it->second.used < oldest->second.used) oldest = it;
      tiles.erase(oldest);
    }
  }
  TileEntry& entry = found->second;
  entry.used = useCount;

  // A strip is wanted when its core reaches into the reach; one made earlier is kept while it
  // lies within a strip's width of it, so a text sliding past is not drawn again at each step.
  const double keep = STRIP_LIMIT / scale;
  entry.tiles.clear();
  for (auto& [strip, stripWidth] : entry.strips) {
    const double from = strip.x + strip.core.minX() / scale, to = from + strip.core.width / scale;
    const bool wanted = !reach || (to >= reach->minX && from <= reach->maxX);
    if (wanted && !strip.tex) makeStrip(entry, strip, stripWidth, cb);
    if (!wanted && strip.tex && (to < reach->minX - keep || from > reach->maxX + keep)) strip.tex.reset();
    if (wanted && strip.tex) entry.tiles.push_back(strip);
  }
  return entry.tiles;
}

void Renderer::blur(gpu::CommandBuffer& cb, const std::shared_ptr<gpu::Texture>& src,
                    const std::shared_ptr<gpu::Texture>& dst,
                    const std::optional<std::array<float, 4>>& box) {
  const Taps& kernel = bloom->kernel;
  const auto n = kernel.w.size();
  const int r = static_cast<int>(n) - 1;
  const std::size_t tapBytes = kernel.taps.size() * sizeof(kernel.taps[0]);

  // The region of `dst` to write, in its pixels: the tiles of 16 × 32 that the box touches,
  // or all of it. Pixels outside it keep what they held.
  const int dw = dst->width(), dh = dst->height();
  const int columns = (dw + 15) / 16, rows = (dh + 31) / 32;
  int gx0 = 0, gy0 = 0, gx1 = columns, gy1 = rows;
  if (box) {
    const auto k = static_cast<float>(full.first / dw);
    const auto [x0, y0, x1, y1] = *box;
    gx0 = std::max(0, static_cast<int>(std::floor((x0 / k - 1) / 16)));
    gy0 = std::max(0, static_cast<int>(std::floor((y0 / k - 1) / 32)));
    gx1 = std::min(columns, static_cast<int>(std::ceil((x1 / k + 1) / 16)));
    gy1 = std::min(rows, static_cast<int>(std::ceil((y1 / k + 1) / 32)));
  }
  if (gx1 <= gx0 || gy1 <= gy0) return;

  // Two passes with the kernel's merged bilinear taps: along rows into `Bm` over the region
  // and the rows the kernel reaches above and below it, then along columns into `dst`.
  const float region[2][4] = {{static_cast<float>(gx0 * 16), static_cast<float>(gy0 * 32 - r - 1),
                               static_cast<float>(gx1 * 16), static_cast<float>(gy1 * 32 + r + 1)},
                              {static_cast<float>(gx0 * 16), static_cast<float>(gy0 * 32),
                               static_cast<float>(gx1 * 16), static_cast<float>(gy1 * 32)}};
  const std::shared_ptr<gpu::RenderPipeline>* pipelines[2] = {&shared->blurH, &shared->blurV};
  const std::shared_ptr<gpu::Texture>* targets[2] = {&Bm, &dst};
  const std::shared_ptr<gpu::Texture>* sources[2] = {&src, &Bm};
  for (int step = 0; step < 2; ++step) {
    auto encoder = cb.render({{gpu::ColorAttachment(*targets[step], gpu::LoadAction::Load)}});
    encoder.setPipeline(**pipelines[step]);
    const BlurBlock directed{step == 0 ? 1.0f : 0.0f, step == 0 ? 0.0f : 1.0f,
                             static_cast<float>(kernel.taps.size()), kernel.c};
    encoder.setFragmentBytes(0, directed);
    encoder.setFragmentBytes(1, kernel.taps.data(), tapBytes);
    encoder.setFragmentBytes(2, region[step]);
    encoder.setFragmentTexture(0, **sources[step]);
    // Only the region's pixels are shaded; the shader's own test keeps the same bounds.
    if (box)
      encoder.setScissor(static_cast<int>(region[step][0]), static_cast<int>(region[step][1]),
                         static_cast<int>(std::ceil(region[step][2])) + 1,
                         static_cast<int>(std::ceil(region[step][3])) + 1);
    encoder.drawTriangle();
    encoder.end();
  }
}

Renderer::Taps Renderer::gaussTaps(float sigma) {
  // Clamped before the conversion: an infinite sigma (from an infinite pitch) has radius 63.
  const int r = static_cast<int>(std::min(63.0f, std::ceil(3 * sigma)));
  std::vector<float> g(static_cast<std::size_t>(r) + 1);
  for (int i = 0; i <= r; ++i)
    g[static_cast<std::size_t>(i)] = std::exp(-static_cast<float>(i * i) / (2 * sigma * sigma));
  float tail = 0;
  for (int i = 1; i <= r; ++i) tail += g[static_cast<std::size_t>(i)];
  const float total = g[0] + 2 * tail;

  Taps kernel;
  for (int h = 1; h < r; h += 2) {
    const float w1 = g[static_cast<std::size_t>(h)] / total;
    const float w2 = g[static_cast<std::size_t>(h) + 1] / total;
    kernel.taps.push_back(
        {(static_cast<float>(h + 1) * w2 + static_cast<float>(h) * w1) / (w1 + w2), w1 + w2});
  }
  if (r % 2 == 1) kernel.taps.push_back({static_cast<float>(r), g[static_cast<std::size_t>(r)] / total});
  kernel.c = g[0] / total;
  for (float value : g) kernel.w.push_back(value / total);
  return kernel;
}

}  // namespace marquo
