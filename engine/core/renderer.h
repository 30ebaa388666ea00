#pragma once
// The renderer of one view size (or of the engine's offscreen stills): its render targets, the
// text tile cache that turns the layout's vector text sprites into blurred GPU textures, the
// glow blur with its Gaussian kernel, the cached sign geometry, the effect atlases, and the
// frame encoding that draws the LED board from one resolved frame state.
//
// Used on the engine's thread only; the caches take no locks. The one exception is the atlas
// inbox, which the bake queue fills under its lock.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/frame_records.h"
#include "engine/core/frame_uniforms.h"
#include "engine/core/placement.h"
#include "engine/core/serial_queue.h"
#include "engine/core/shared.h"
#include "engine/effects/effects.h"
#include "engine/text/laid.h"
#include "engine/text/layout_geometry.h"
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
    // The part of the tile (its pixels) that holds anything: the drawing's pixels grown by the
    // blur's reach and a pixel for a bilinear read; empty when nothing shows.
    draw::Rect drawn;
    // The strip's pixels a texel of `tex` spans: 1, or more for a glow wider than TILE_SIGMA_LIMIT
    // (`core` and `drawn` stay in the strip's pixels).
    int texel = 1;
  };
  // A sprite's strips: all of them planned when the sprite is first asked for, each drawn and
  // blurred only once some of it is wanted, and let go again once it lies far from what is.
  struct TileEntry {
    std::vector<Tile> tiles;  // the strips made that the last look-up wanted, in order
    std::int64_t used = 0;
    // Every strip, its texture absent until made, with its width in pixels.
    std::vector<std::pair<Tile, int>> strips;
    std::function<void(draw::Canvas&)> draw;
    draw::Rect box;  // the sprite's box grown by the glow and the dots, points
    int heightPx = 0;
    int texel = 1;  // strip pixels a texel spans
    std::shared_ptr<gpu::GaussianBlur> blur;
  };
  // An x range of a sprite's own coordinates, in points.
  struct Reach {
    double minX = 0;
    double maxX = 0;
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

  // A baked effect atlas: its texture, its cells and anchors, the part of each cell that holds
  // anything (`drawnParts`), and its last use.
  struct Atlas {
    std::shared_ptr<gpu::Texture> atlas;
    Baked baked;
    std::vector<Float4> drawn;
    std::int64_t used = 0;
  };
  // The effect resolved for the current frame and the inputs it was made from.
  struct Fx {
    std::string key;
    std::shared_ptr<gpu::Texture> atlas;
    Baked baked;
    std::vector<Float4> drawn;
    Inst inst;
    Def def;
    Geo geo;
    std::optional<Wall> wall;
    std::optional<SkyDay> day;
  };
  // Bake results waiting for the engine's thread, which uploads them. Bake jobs hold it weakly:
  // a job whose renderer is gone drops its result.
  struct Inbox {
    struct Landed {
      std::string key;
      Baked baked;
      std::vector<Float4> drawn;
    };
    std::mutex landed;
    std::vector<Landed> items;
  };
  // One text quad and the tile texture it draws.
  struct DrawnQuad {
    QuadU quad;
    std::shared_ptr<gpu::Texture> tex;
    // The whole tile's rectangle (target pixels) the quad draws a part of: the text glow's box
    // is made of these.
    std::array<float, 4> room{};
    bool moves = false;  // placed at the text's origin, so moved by its motion
  };
  struct FigureLaid {
    std::string key;
    SignFigure::Laid laid;
  };
  struct LoggedPass {
    std::string label;
    std::shared_ptr<gpu::CommandBuffer> cb;
  };

  // At most this many atlases stay cached after a resolution.
  static constexpr std::size_t ATLAS_CACHE = 8;
  // The sky's program is built again on its atlas when the wall clock's origin has moved by
  // more than this many milliseconds from the one it was built with (a new fixed time, a clock
  // set or stepped, a machine woken from sleep while the engine clock stood still).
  static constexpr double WALL_SLACK = 1000;

  // Makes the nine targets for a view of W × H points at `scale` pixels a point and clears them
  // on the shared queue (committed, not waited for).
  Renderer(std::shared_ptr<Shared> shared, double W, double H, double scale);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // ---- the frame (engine's thread)

  // The redraw key of a frame: "off" when nothing plays, "" when the picture moves by itself
  // (motion, twinkle, an effect, drift, a pulsing sprite) or there is no geometry, else a key
  // of everything a still picture shows. The engine skips a frame whose key is not empty and
  // equals `lastSignature`.
  std::string signature(const FrameState& st) { return signatureOf(st); }
  // The same key, written into a buffer of the renderer that holds it until the next call.
  const std::string& signatureOf(const FrameState& st);
  // Draws the frame into `target` (bgra8 or rgba8, `full` size); sets `lastSignature`, `cpuMs`
  // and `bodies`. Without a pass log everything goes into `cb`, which the caller commits. With
  // one, every pass is committed on its own (the first in `cb`) and the frame continues in fresh
  // command buffers of the shared queue; an empty board logs no pass and leaves its work in
  // `cb` for the caller to commit.
  void encode(const FrameState& st, const std::shared_ptr<gpu::Texture>& target, gpu::CommandBuffer& cb);

  // ---- the stages of a frame (engine's thread; public for tests and benchmarks)

  // The frame's geometry from the one-entry cache: laid out again only when its key changes.
  // Nothing when the frame has no look (the cache is then left as it was).
  const Geometry* geometry(const FrameState& st);
  // The key of everything the layout of a frame depends on; "" without a look.
  static std::string geometryKey(const FrameState& st, double W, double H);
  // The same key written into `key`, with the block's text given when already encoded.
  static void geometryKeyInto(std::string& key, const FrameState& st, double W, double H,
                              const std::string* blockText);
  // Publishes where the text (and the thermometer, `thermo` being its unit in points) lies at
  // the previous and current place into Effects::keepOut, and the text band into
  // Effects::band. On a mirrored board the thermometer stays where it is drawn while the sky
  // is mirrored, so its box is mirrored into the sky's coordinates.
  void keepOut(const Laid& laid, const SignPlace& place, double edge, double amp, double blur,
               std::optional<double> thermo, bool mirrored);
  // Resolves the effect `name` for the frame into `fx` (absent when it cannot draw yet).
  void effect(const std::string& name, const Geometry& g, const FrameState& st);
  // Makes room for `n` bytes of instances: the next of three reused buffers.
  std::shared_ptr<gpu::Buffer> nextBuffer(std::size_t n);
  // The final pass into the target.
  void compose(gpu::CommandBuffer& cb, const FrameU& frame, const std::shared_ptr<gpu::Texture>& target);
  // The sky light of fireworks: the effect layer downsampled into S and blurred into Sb.
  void skyLight(gpu::CommandBuffer& cb, const FrameU& frame, float sigma);
  // Waits until every queued bake has landed in the inbox (offscreen stills and tests).
  void drainBakes();

  // A render pass whose only colour attachment is `texture`, cleared to `colour` and stored.
  static gpu::RenderPass pass(const std::shared_ptr<gpu::Texture>& texture, gpu::Color colour);
  // Clears every listed texture to `colour` on the command buffer, in list order.
  static void clear(gpu::CommandBuffer& cb, const std::vector<std::shared_ptr<gpu::Texture>>& textures,
                    gpu::Color colour);

  // The sprite's blurred tiles for a glow sigma and dot pitch in points, from the cache or drawn,
  // uploaded and blurred on `cb` (at most 8192 pixels a strip; none for text taller than a strip
  // or wider than WIDTH_LIMIT pixels, or for a strip the device cannot hold). With a reach, only
  // the strips whose core reaches into it are given (and made when they are not yet), and strips
  // made earlier that lie more than a strip's width outside it are let go, so that a long text
  // costs what of it shows; without one, every strip. Counts as a use of the entry; inserting a
  // 33rd entry drops the least recently used one. The list is the cache's own, valid until the
  // next call.
  const std::vector<Tile>& tilesFor(const TextSprite& sprite, double sigma, double pitch,
                                    gpu::CommandBuffer& cb, const std::optional<Reach>& reach = std::nullopt);
  // The strips of a sprite at a sigma and pitch, none of them made yet.
  TileEntry planTiles(const TextSprite& sprite, double sigma, double pitch) const;
  // Draws one planned strip, uploads it and blurs it on `cb`; it stays unmade when the device
  // cannot hold it.
  void makeStrip(TileEntry& entry, Tile& strip, int stripWidth, gpu::CommandBuffer& cb);
  // Drops the least recently used text tiles while their textures hold more than TILE_BYTES
  // (the last one used stays); the engine calls it as a frame starts.
  void trimTiles();
  // The cache key of a sprite at a sigma.
  static std::string tileKey(const TextSprite& sprite, double sigma);

  // Blurs `src` into `dst` with the current `bloom` kernel (which must be set): two render
  // passes with the kernel's merged bilinear taps, along rows into `Bm` and then along columns
  // into `dst`, over only the 16 × 32 tiles of `dst` that the box touches (full-size pixels:
  // left, top, right, bottom; without one, all of them). Other pixels of `dst` keep what they
  // held; everything outside `src` reads as zero. On software GL this is the fastest form for
  // every kernel size, so the small-kernel compute pipeline is not used here. The frame's glows
  // take it only on a lattice too fine for the row sums (`glowsBlurred`).
  void blur(gpu::CommandBuffer& cb, const std::shared_ptr<gpu::Texture>& src,
            const std::shared_ptr<gpu::Texture>& dst,
            const std::optional<std::array<float, 4>>& box = std::nullopt);

  // The glow's parameters on the lattice of a frame for a blur sigma in half-size pixels.
  static GlowU latticeGlow(const FrameU& frame, const Placement& at, float sigma);
  // The glow kernel for a sigma in pixels (positive): radius ceil(3 sigma), at most 63.
  static Taps gaussTaps(float sigma);

  std::shared_ptr<Shared> shared;
  double W;
  double H;
  double scale;
  std::shared_ptr<gpu::Texture> T;  // text layer, half size, wider than the view by its margins
  std::pair<int, int> full;         // target size in pixels
  // The text layer reaches `textMargin` half-size columns beyond the view on either side, from
  // `textLeft` (full-size pixels, 0 or less) to the view's width less `textLeft`.
  int textMargin = 0;
  float textLeft = 0;
  std::shared_ptr<gpu::Texture> E;   // effect layer
  std::shared_ptr<gpu::Texture> Lh;  // downsampled text, source of the text glow
  std::shared_ptr<gpu::Texture> Eh;  // downsampled effects, source of the effect glow
  std::shared_ptr<gpu::Texture> BL;  // blurred text glow
  std::shared_ptr<gpu::Texture> BE;  // blurred effect glow (on the lattice, drawn only without BW)
  std::shared_ptr<gpu::Texture> Bm;  // intermediate of the two-pass blur
  // The board's whole glow while an effect draws: the effect glow and, inside its box, the text
  // glow, each at its gain (half size, made on first need).
  std::shared_ptr<gpu::Texture> BW;
  std::shared_ptr<gpu::Texture> S;   // downsampled sky for the sky light, a 32nd
  std::shared_ptr<gpu::Texture> Sb;  // blurred sky light, a 32nd
  std::optional<LightBlur> lightBlur;
  std::map<std::string, TileEntry> tiles;
  std::int64_t useCount = 0;
  std::string lastSignature;
  std::string tileKeyNext;  // the tile key being looked up
  std::string signatureNext;
  std::optional<Bloom> bloom;
  double cpuMs = 0;

  std::shared_ptr<gpu::Texture> D;   // effect dot field, one texel a dot
  std::shared_ptr<gpu::Texture> DT;  // text dot field
  std::shared_ptr<gpu::Texture> DL;  // lit dots of text and effect together, while an effect draws
  std::string geomKey;
  std::optional<Geometry> geom;
  // The block of the last geometry key and its encoded text, and the buffer the next key is
  // written into: a frame of the same block encodes nothing and allocates no key.
  std::optional<Block> geomBlock;
  std::string geomBlockText;
  std::string geomKeyNext;
  std::optional<Fx> fx;
  std::string fxKeyNext;       // the atlas key of the frame being drawn
  std::vector<int> instKinds;  // the kind of each instance of the frame being drawn (-1: hidden)
  std::map<std::string, Atlas> atlases;
  bool asyncBake = false;
  std::set<std::string> baking;
  std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
  std::vector<std::shared_ptr<gpu::Buffer>> ring;
  std::size_t ringAt = 0;
  std::optional<FigureLaid> figLaid;
  std::optional<std::vector<DrawnQuad>> drawnQuads;
  // The text's motion offset (points) where the text layer's quads were drawn.
  double drawnMotion = 0;
  std::vector<SkyBody> bodies;
  std::optional<std::vector<LoggedPass>> passLog;
  FrameU lastFrame;  // the frame block the last composition read
  // Declared last, so it is the first to go: pending bakes are dropped and the running one
  // ends before anything it could touch is released.
  std::unique_ptr<SerialQueue> bakeQueue = std::make_unique<SerialQueue>("marquo.bake");

 private:
  void cut(const std::string& label, std::shared_ptr<gpu::CommandBuffer>& cb);
  std::vector<DrawnQuad> quads(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame,
                               gpu::CommandBuffer& cb);
  // The frame's text quads: the drawn ones when the layer can be read moved (frame.shift set),
  // else the quads where the text is.
  std::vector<DrawnQuad> textQuads(const FrameState& st, const Geometry& g, const Placement& at,
                                   FrameU& frame, gpu::CommandBuffer& cb);
  // The effect's passes; true when its dots take the sky light (drawn here into Sb).
  bool effectPasses(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame,
                    std::shared_ptr<gpu::CommandBuffer>& cb);
  void offFrame(const FrameState& st, FrameU& frame, const std::shared_ptr<gpu::Texture>& target,
                gpu::CommandBuffer& cb);
  std::shared_ptr<gpu::Texture> dotField(std::shared_ptr<gpu::Texture>& field, const Placement& at,
                                         gpu::CommandBuffer& cb);
  FrameU startFrame(const FrameState& st) const;
  // The board's whole glow, made on first need (nothing when the device refuses it).
  const std::shared_ptr<gpu::Texture>& wholeGlow();
  // The passes "down", "bloomL" and "bloomE" for a dot pitch in pixels: the glow's kernel and
  // box, then the glows.
  void glowPasses(FrameU& frame, const Placement& at, double pitch, bool drawn,
                  std::shared_ptr<gpu::CommandBuffer>& cb);
  // The glows from the lit dots drawn round at half size and blurred (a lattice too fine for the
  // row sums), and from the lattice's row sums.
  void glowsBlurred(const FrameU& frame, bool drawn, std::shared_ptr<gpu::CommandBuffer>& cb);
  void glowsOnLattice(const FrameU& frame, const Placement& at, const GlowU& u, bool drawn,
                      std::shared_ptr<gpu::CommandBuffer>& cb);
};

}  // namespace marquo
