#pragma once
// The effect of the board: the catalogue's effect resolved for the frame (its canvas, its sky
// clock, its atlas and instance program, built again only when the atlas key changes) and its
// passes into the effect layer: the field, the sprites with the bodies of the sky they report,
// and the sky light. The renderer of one view size owns one; engine's thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/board_targets.h"
#include "engine/core/effect_atlases.h"
#include "engine/core/frame_records.h"
#include "engine/core/frame_uniforms.h"
#include "engine/core/glow_passes.h"
#include "engine/core/pass_log.h"
#include "engine/core/placement.h"
#include "engine/core/shared.h"
#include "engine/effects/effects.h"
#include "engine/text/layout_geometry.h"

namespace marquo {

class EffectStage {
 public:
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
  // The sky's program is built again on its atlas when the wall clock's origin has moved by
  // more than this many milliseconds from the one it was built with (a new fixed time, a clock
  // set or stepped, a machine woken from sleep while the engine clock stood still).
  static constexpr double WALL_SLACK = 1000;

  // The effect of a W × H view at `scale`, drawn into the board's targets; they, the log and
  // the glow outlive it.
  EffectStage(std::shared_ptr<Shared> shared, BoardTargets& targets, PassLog& log, GlowPasses& glow, double W,
              double H, double scale);

  // Resolves the effect `name` for the frame into `fx` (absent when it cannot draw yet).
  void resolve(std::string_view name, const Geometry& g, const FrameState& st);
  const std::optional<Fx>& fx() const { return mFx; }

  // The resolved effect's passes "field", "sprites" and, for an effect that lights the board,
  // "skyLight"; true when the board's dots take the sky light. Sets the bodies of the sky.
  bool encode(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame,
              std::shared_ptr<gpu::CommandBuffer>& cb);

  // Where the text lies this frame, which the sky of this view reads.
  Effects::TextRoom& textRoom() { return mTextRoom; }
  const Effects::TextRoom& textRoom() const { return mTextRoom; }
  // The sun and moon of the last frame, in output pixels; cleared at the start of each frame.
  const std::vector<SkyBody>& bodies() const { return mBodies; }
  void clearBodies() { mBodies.clear(); }

  EffectAtlases& atlases() { return mAtlases; }
  const EffectAtlases& atlases() const { return mAtlases; }
  // Makes room for `n` bytes of instances: the next of three reused buffers.
  std::shared_ptr<gpu::Buffer> nextBuffer(std::size_t n);

 private:
  friend class RendererProbe;

  // What the effect is made from besides its catalogue entry.
  struct Inputs {
    Geo geo;
    std::optional<Wall> wall;
    std::optional<SkyDay> day;
    double offset = 0;  // the zone's offset, seconds; the sky only
    double blur = 0;    // the bake's blur, effect px
  };

  // None when the effect scale leaves no unit to size the effect by.
  std::optional<Inputs> inputsOf(const Def& def, const Geometry& g, const FrameState& st);
  SpriteU spriteBlock(const FrameState& st, const Geometry& g, const Placement& at) const;
  // The instances of the frame written into `out` (n of them); hidden where a kind has no cell.
  void fillInstances(InstU* out, int n, double t);
  // The sun's light on the board and the bodies of the sky, read from the frame's instances.
  void readBodies(const InstU* out, int n, const FrameState& st, const Geometry& g, const Placement& at,
                  FrameU& frame);

  std::shared_ptr<Shared> mShared;
  BoardTargets& mTargets;
  PassLog& mLog;
  GlowPasses& mGlow;
  double mWidth;   // W, points
  double mHeight;  // H, points
  double mScale;
  Effects::TextRoom mTextRoom;
  std::optional<Fx> mFx;
  std::string mKeyNext;     // the atlas key of the frame being drawn
  std::vector<int> mKinds;  // the kind of each instance of the frame being drawn (-1: hidden)
  std::vector<SkyBody> mBodies;
  std::vector<std::shared_ptr<gpu::Buffer>> mRing;
  std::size_t mRingAt = 0;
  // Declared last, so that its bake queue is the first to go.
  EffectAtlases mAtlases;
};

}  // namespace marquo
