#pragma once
// The renderer of one view size (or of the engine's offscreen stills): it draws the LED board
// from one resolved frame state by ordering its stages, each a type of its own:
//   GeometryCache  the frame's layout, laid out again only when its key changes
//   TextTiles      the text sprites drawn and blurred into textures, cached by sprite and sigma
//   TextQuads      the tiles placed into the text layer (the pass "text")
//   EffectStage    the effect resolved with its atlases and drawn ("field", "sprites", "skyLight")
//   the dot fields of text and effect ("dotsT"), then GlowPasses ("down", "bloomL", "bloomE")
//   and the composition into the target ("compose"), all on the BoardTargets.
//
// Used on the engine's thread only; the caches take no locks. The one exception is the atlas
// inbox, which the bake queue fills under its lock. Tests read its stages through
// RendererProbe.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/board_targets.h"
#include "engine/core/effect_stage.h"
#include "engine/core/frame_records.h"
#include "engine/core/frame_uniforms.h"
#include "engine/core/geometry_cache.h"
#include "engine/core/glow_passes.h"
#include "engine/core/pass_log.h"
#include "engine/core/redraw_key.h"
#include "engine/core/shared.h"
#include "engine/core/text_quads.h"
#include "engine/core/text_tiles.h"
#include "platform/gpu/gpu.h"

namespace marquo {

class Renderer {
 public:
  using LoggedPass = PassLog::Pass;

  // Makes the targets for a view of W × H points at `scale` pixels a point and clears them
  // on the shared queue (committed, not waited for).
  Renderer(std::shared_ptr<Shared> shared, double W, double H, double scale);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The redraw key of a frame: "off" when nothing plays, "" when the picture moves by itself
  // (motion, twinkle, an effect, drift, a pulsing sprite) or there is no geometry, else a key
  // of everything a still picture shows. The engine skips a frame whose key is not empty and
  // equals `lastSignature`.
  std::string signature(const FrameState& st) { return signatureOf(st); }
  // The same key, written into a buffer of the renderer that holds it until the next call.
  const std::string& signatureOf(const FrameState& st);
  // Whether the engine skips the frame: its redraw key is not empty and equals the last drawn
  // frame's. Compares the keys as records of their inputs, writing no text.
  bool skips(const FrameState& st);
  // Draws the frame into `target` (bgra8 or rgba8, `full` size); sets `lastSignature`, `cpuMs`
  // and `bodies`. Without a pass log everything goes into `cb`, which the caller commits. With
  // one, every pass is committed on its own (the first in `cb`) and the frame continues in fresh
  // command buffers of the shared queue; an empty board logs no pass and leaves its work in
  // `cb` for the caller to commit.
  void encode(const FrameState& st, const std::shared_ptr<gpu::Texture>& target, gpu::CommandBuffer& cb);

  // Whether missing effect atlases are baked on the bake queue (views) or at once (stills).
  void setAsyncBake(bool async) { mEffect.atlases().setAsync(async); }
  bool asyncBake() const { return mEffect.atlases().async(); }
  // Waits until every queued bake has landed in the inbox (offscreen stills and tests).
  void drainBakes() { mEffect.atlases().drain(); }

  // Starts logging the passes of the frames to come; `takePassLog` ends it.
  void startPassLog() { mLog.start(); }
  std::optional<std::vector<LoggedPass>> takePassLog() { return mLog.take(); }
  const std::optional<std::vector<LoggedPass>>& passLog() const { return mLog.passes(); }

  double width() const { return mWidth; }                     // W, points
  double height() const { return mHeight; }                   // H, points
  double scale() const { return mScale; }                     // pixels a point
  std::pair<int, int> full() const { return mTargets.full; }  // target size in pixels
  const std::shared_ptr<Shared>& shared() const { return mShared; }
  // What the last frame drew: its redraw key, its CPU time in ms, and its sun and moon.
  const std::string& lastSignature() const { return mLastSignature; }
  double cpuMs() const { return mCpuMs; }
  const std::vector<SkyBody>& bodies() const { return mEffect.bodies(); }

 private:
  friend class RendererProbe;

  // The frame's redraw key into `mRedrawNext`.
  void redrawOf(const FrameState& st);
  // The frame block every frame starts from.
  FrameU startFrame(const FrameState& st) const;
  // A board with nothing to show: the previous sign's text, dots and glow cleared, composed.
  void offFrame(const FrameState& st, FrameU& frame, const std::shared_ptr<gpu::Texture>& target,
                gpu::CommandBuffer& cb);
  // The frame block's fields of the sign's lattice, motion and twinkle.
  void boardFrame(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame) const;
  // The dot fields, one texel a dot: the text's, and with an effect drawn the effect's and the
  // lit dots of both, all in the pass "dotsT".
  void dotPasses(const Placement& at, const FrameU& frame, bool drawn, bool lit,
                 std::shared_ptr<gpu::CommandBuffer>& cb);
  // The final pass into the target; into a target drawn band by band, one pass a band, each band
  // shown as it is drawn.
  void compose(gpu::CommandBuffer& cb, const FrameU& frame, const std::shared_ptr<gpu::Texture>& target);
  void compose(gpu::CommandBuffer& cb, const FrameU& frame, const gpu::RenderPass& pass,
               gpu::PixelFormat format);

  std::shared_ptr<Shared> mShared;
  double mWidth;   // W
  double mHeight;  // H
  double mScale;
  BoardTargets mTargets;
  PassLog mLog;
  GeometryCache mGeometry;
  TextTiles mTiles;
  TextQuads mText;
  GlowPasses mGlow;
  std::string mLastSignature;
  std::string mSignatureNext;
  // The redraw keys of the last drawn frame and of the frame asked about, and what they read of
  // the laid text.
  RedrawKey mLastRedraw;
  std::string mLastGeometryKey;  // the geometry key of the last drawn frame
  RedrawKey mRedrawNext;
  RedrawKey::Laid mRedrawLaid;
  double mCpuMs = 0;
  // Whether the last frame drew an effect. When a board's frames go from text alone to an
  // effect, the pipelines only text frames draw with let their programs go.
  bool mEffectDrawn = false;
  FrameU mLastFrame;  // the frame block the last composition read
  // Declared last, so that its bake queue is the first to go: pending bakes are dropped and the
  // running one ends before anything it could touch is released.
  EffectStage mEffect;
};

}  // namespace marquo
