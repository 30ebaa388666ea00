#pragma once
// The text layer of the board: the quads of the text's tiles where the text is (mirrored with
// the board), the thermometer beside a sky and the host's figure, drawn into the text layer,
// which a text moving only along x is read from moved instead of being drawn again. The
// renderer of one view size owns one; engine's thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/board_targets.h"
#include "engine/core/frame_records.h"
#include "engine/core/frame_uniforms.h"
#include "engine/core/pass_log.h"
#include "engine/core/placement.h"
#include "engine/core/shared.h"
#include "engine/core/text_tiles.h"
#include "engine/text/layout_geometry.h"

namespace marquo {

// One text quad and the tile texture it draws.
struct DrawnQuad {
  QuadU quad;
  std::shared_ptr<gpu::Texture> tex;
  // The whole tile's rectangle (target pixels) the quad draws a part of: the text glow's box
  // is made of these.
  std::array<float, 4> room{};
  bool moves = false;  // placed at the text's origin, so moved by its motion
};

class TextQuads {
 public:
  // Quads of a W × H view at `scale`, drawing tiles of `tiles` into the board's text layer;
  // the tiles, targets and log outlive it.
  TextQuads(std::shared_ptr<Shared> shared, BoardTargets& targets, PassLog& log, TextTiles& tiles, double W,
            double H, double scale);

  // The text layer of the frame: read moved by `frame.shift` when only the text's motion moved
  // it since it was drawn, else drawn again in the pass "text".
  void encode(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame,
              std::shared_ptr<gpu::CommandBuffer>& cb);
  // Starts drawing ahead (`TextTiles::drawAhead`) the strips of the text's sprites that the text
  // layer of the frame will want, once for each geometry (`layout`, the count of layouts that
  // names it), so that the passes encoded before the text layer run while they are drawn.
  void drawAhead(const FrameState& st, const Geometry& g, const Placement& at, std::uint64_t layout);
  // Forgets the quads drawn, for a board cleared of its text.
  void forget() { mDrawn.reset(); }
  // The quads the text layer holds; none before the first text or after `forget`.
  const std::optional<std::vector<DrawnQuad>>& drawn() const { return mDrawn; }

 private:
  struct FigureLaid {
    std::string key;
    SignFigure::Laid laid;
  };
  using Quads = std::vector<DrawnQuad>;

  // The frame's text quads: the drawn ones when the layer can be read moved (frame.shift set),
  // else the quads where the text is.
  Quads textQuads(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame);
  Quads quads(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame);
  void addSprites(Quads& list, const FrameState& st, const Geometry& g, const Placement& at);
  // The part of the sprites' own x range that lands in the text layer.
  TextTiles::Reach reachOf(const FrameState& st, const Placement& at) const;
  void addThermometer(Quads& list, const FrameState& st, const Geometry& g, const Placement& at);
  void addFigure(Quads& list, const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame);

  std::shared_ptr<Shared> mShared;
  BoardTargets& mTargets;
  PassLog& mLog;
  TextTiles& mTiles;
  double mWidth;   // W, points
  double mHeight;  // H, points
  double mScale;
  std::optional<Quads> mDrawn;  // the quads the text layer was last drawn with
  double mDrawnMotion = 0;      // the text's motion offset (points) where they were drawn
  std::optional<FigureLaid> mFigure;
  std::uint64_t mAheadFor = 0;  // the layout whose strips were last drawn ahead (0: none)
};

}  // namespace marquo
