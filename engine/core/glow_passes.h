#pragma once
// The board's glow: the lit dots downsampled, then the text glow and, while an effect draws,
// the effect glow and the whole glow, worked out from the lattice's row sums or, on a lattice
// too fine for them, blurred with the Gaussian kernel; and the sky light of an effect that
// lights the board. The renderer of one view size owns one; engine's thread only.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/board_targets.h"
#include "engine/core/frame_uniforms.h"
#include "engine/core/pass_log.h"
#include "engine/core/placement.h"
#include "engine/core/shared.h"
#include "engine/core/text_quads.h"
#include "platform/gpu/gaussian_blur.h"
#include "platform/gpu/gpu.h"

namespace marquo {

class GlowPasses {
 public:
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
  using Quads = std::vector<DrawnQuad>;

  // Passes on the board's targets, logged in `log`; both outlive the passes.
  GlowPasses(std::shared_ptr<Shared> shared, BoardTargets& targets, PassLog& log);

  // The passes "down", "bloomL" and "bloomE" for a dot pitch in pixels: the glow's kernel and
  // its box round the text quads, then the glows (the effect's too when `drawn`).
  void encode(FrameU& frame, const Placement& at, double pitch, bool drawn, const Quads& quads,
              std::shared_ptr<gpu::CommandBuffer>& cb);
  // The sky light of an effect that lights the board: the effect layer downsampled into the
  // sky targets and blurred by `sigma` (pixels of a 32nd).
  void skyLight(gpu::CommandBuffer& cb, const FrameU& frame, float sigma);

  // Blurs `src` into `dst` with the current kernel (which must be set): two render passes with
  // the kernel's merged bilinear taps, along rows into the blur's intermediate target and then
  // along columns into `dst`, over only the 16 × 32 tiles of `dst` that the box touches
  // (full-size pixels: left, top, right, bottom; without one, all of them). Other pixels of
  // `dst` keep what they held; everything outside `src` reads as zero. On software GL this is
  // the fastest form for every kernel size, so the small-kernel compute pipeline is not used
  // here. The frame's glows take it only on a lattice too fine for the row sums.
  void blur(gpu::CommandBuffer& cb, const std::shared_ptr<gpu::Texture>& src,
            const std::shared_ptr<gpu::Texture>& dst,
            const std::optional<std::array<float, 4>>& box = std::nullopt);

  // The kernel of the last frame; set by hand by tests and benchmarks of `blur`.
  const std::optional<Bloom>& bloom() const { return mBloom; }
  void setBloom(Bloom bloom) { mBloom = std::move(bloom); }

  // The glow's parameters on the lattice of a frame for a blur sigma in half-size pixels.
  static GlowU latticeGlow(const FrameU& frame, const Placement& at, float sigma);
  // The glow kernel for a sigma in pixels (positive): radius ceil(3 sigma), at most 63.
  static Taps gaussTaps(float sigma);

 private:
  struct LightBlur {
    float sigma = 0;
    std::unique_ptr<gpu::GaussianBlur> k;
  };

  // The regions of the glows on the lattice, in half-size pixels (left, top, right, bottom).
  struct LatticeRegions {
    std::array<int, 4> region{};  // the text glow's box
    std::array<int, 4> both{};    // where the text glow may be lit, within its box
    // The columns of `both` and the lattice rows within the glow's reach of them, where the
    // whole glow reads the text's row sums; empty when nothing there may be lit.
    std::array<int, 4> textRows{};
    bool whole = false;  // the board reads its whole glow
  };
  LatticeRegions regionsOf(const FrameU& frame, const Placement& at, const GlowU& u, bool drawn,
                           const Quads& quads);
  // The pass of the row sums: the text's, and with an effect drawn the effect's.
  void rowSums(const FrameU& frame, const Placement& at, const GlowU& u, bool drawn, const LatticeRegions& r,
               std::shared_ptr<gpu::CommandBuffer>& cb);

  // The glows from the lit dots drawn round at half size and blurred (a lattice too fine for the
  // row sums), and from the lattice's row sums.
  void glowsBlurred(const FrameU& frame, bool drawn, std::shared_ptr<gpu::CommandBuffer>& cb);
  void glowsOnLattice(const FrameU& frame, const Placement& at, const GlowU& u, bool drawn,
                      const Quads& quads, std::shared_ptr<gpu::CommandBuffer>& cb);

  std::shared_ptr<Shared> mShared;
  BoardTargets& mTargets;
  PassLog& mLog;
  std::optional<Bloom> mBloom;  // the kernel of the frame's glow sigma
  std::optional<LightBlur> mLightBlur;
};

}  // namespace marquo
