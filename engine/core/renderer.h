#pragma once
// The renderer of one view size (or of the engine's offscreen stills): its render targets, the
// text tile cache that turns the layout's vector text sprites into blurred GPU textures, and the
// glow blur with its Gaussian kernel. The frame passes that use them are encoded elsewhere.
//
// Used on the engine's thread only; the caches take no locks.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/frame_records.h"
#include "engine/core/shared.h"
#include "engine/effects/sky_day.h"
#include "engine/text/laid.h"
#include "platform/draw/geometry.h"
#include "platform/gpu/gaussian_blur.h"
#include "platform/gpu/gpu.h"

namespace marquo {

class Renderer {
 public:
  // A blurred strip of a text sprite: the texture, the place of its top-left corner in points,
  // and the rectangle in the strip's pixels that it contributes (the strip without the margin
  // it shares with its neighbours).
  struct Tile {
    std::shared_ptr<gpu::Texture> tex;
    double x = 0;
    double y = 0;
    draw::Rect core;
  };
  struct TileEntry {
    std::vector<Tile> tiles;
    std::int64_t used = 0;
  };
  // The Gaussian kernel of the glow: the centre weight, the bilinear taps (offset, weight) of the
  // two-pass blur and the discrete weights w[0…r] of the compute blur.
  struct Taps {
    float c = 1;
    std::vector<std::array<float, 2>> taps;
    std::vector<float> w;
  };
  struct Bloom {
    float sigma = 0;
    Taps kernel;
  };
  struct LightBlur {
    float sigma = 0;
    std::unique_ptr<gpu::GaussianBlur> k;
  };

  // Transparent black: new targets are cleared to it.
  static constexpr gpu::Color fresh{0, 0, 0, 0};
  static constexpr int TILE_CACHE = 32;
  static constexpr int STRIP_LIMIT = 8192;

  // Makes the nine targets for a view of W × H points at `scale` pixels a point and clears them
  // on the shared queue (committed, not waited for).
  Renderer(std::shared_ptr<Shared> shared, double W, double H, double scale);

  // A render pass whose only colour attachment is `texture`, cleared to `colour` and stored.
  static gpu::RenderPass pass(const std::shared_ptr<gpu::Texture>& texture, gpu::Color colour);
  // Clears every listed texture to `colour` on the command buffer, in list order.
  static void clear(gpu::CommandBuffer& cb, const std::vector<std::shared_ptr<gpu::Texture>>& textures,
                    gpu::Color colour);

  // The sprite's blurred tiles for a glow sigma and dot pitch in points, from the cache or drawn,
  // uploaded and blurred on `cb` (at most 8192 pixels a strip). Counts as a use of the entry;
  // inserting a 33rd entry drops the least recently used one.
  std::vector<Tile> tilesFor(const TextSprite& sprite, double sigma, double pitch, gpu::CommandBuffer& cb);
  // The cache key of a sprite at a sigma.
  static std::string tileKey(const TextSprite& sprite, double sigma);

  // Blurs `src` into `dst` with the current `bloom` kernel (which must be set): one compute pass
  // over the 16 × 32 tiles of `dst` that the box touches (full-size pixels: left, top, right,
  // bottom; without one, all of them) for at most 13 weights, else two render passes through
  // `Bm` over the whole target.
  void blur(gpu::CommandBuffer& cb, const std::shared_ptr<gpu::Texture>& src, const std::shared_ptr<gpu::Texture>& dst,
            const std::optional<std::array<float, 4>>& box = std::nullopt);

  // The glow kernel for a sigma in pixels (positive): radius ceil(3 sigma), at most 63.
  static Taps gaussTaps(float sigma);

  // One pass of a timed frame: its label and the command buffer it was committed in.
  struct LoggedPass {
    std::string label;
    std::shared_ptr<gpu::CommandBuffer> cb;
  };

  // The redraw key of a frame: "off" without a block, "" when the picture changes by itself
  // (always redraw), else a text that changes exactly when the still picture does. The engine
  // skips a frame whose key is not empty and equals `lastSignature`.
  std::string signature(const FrameState& st);
  // Encodes the frame into `target` (bgra8 drawable or rgba8 snapshot texture of `full` size)
  // on `cb`, which the caller commits; sets `lastSignature`, `cpuMs` and `bodies`. With a pass
  // log, each pass is committed in a command buffer of its own and logged under its label.
  void encode(const FrameState& st, const std::shared_ptr<gpu::Texture>& target, gpu::CommandBuffer& cb);

  std::shared_ptr<Shared> shared;
  double W;
  double H;
  double scale;
  std::shared_ptr<gpu::Texture> T;  // text layer, half size
  std::pair<int, int> full;         // target size in pixels
  std::shared_ptr<gpu::Texture> E;   // effect layer
  std::shared_ptr<gpu::Texture> Lh;  // downsampled text, source of the text glow
  std::shared_ptr<gpu::Texture> Eh;  // downsampled effects, source of the effect glow
  std::shared_ptr<gpu::Texture> BL;  // blurred text glow
  std::shared_ptr<gpu::Texture> BE;  // blurred effect glow
  std::shared_ptr<gpu::Texture> Bm;  // intermediate of the two-pass blur
  std::shared_ptr<gpu::Texture> S;   // downsampled sky for the sky light, a 32nd
  std::shared_ptr<gpu::Texture> Sb;  // blurred sky light, a 32nd
  std::optional<LightBlur> lightBlur;
  std::map<std::string, TileEntry> tiles;
  std::int64_t useCount = 0;
  std::string lastSignature;
  std::optional<Bloom> bloom;
  bool asyncBake = false;               // bake effect atlases in the background, not at once
  double cpuMs = 0;                     // CPU milliseconds of the last encode
  std::vector<SkyBody> bodies;          // sun and moon of the last frame
  std::optional<std::vector<LoggedPass>> passLog;  // per-pass timing of a snapshot
};

}  // namespace marquo
