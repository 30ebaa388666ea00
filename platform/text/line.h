#pragma once
// One shaped line of text. Each grapheme cluster is drawn with the first face of its piece's
// font (primary, then the cascade list in order) whose character map has every character of
// the cluster (or, failing that, its first character); when none has it, with the font
// fontconfig finds for that character; failing that, with the primary face. Runs of clusters
// that share piece and face are shaped by HarfBuzz in unhinted font units and scaled to the
// font's size, so measurements do not depend on a pixel grid.
//
// Coordinates are text space: points, origin at the line's start on its baseline, y UP.
// A kerned character's advance grows by its kern (added after its cluster's last glyph).
// Immutable once shaped; any thread may read it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/text/attributed_text.h"
#include "platform/text/sized_face.h"

namespace marquo::text {

struct LineRun {
  std::shared_ptr<const SizedFace> face;
  draw::Color color;
  std::size_t start = 0;  // first character index of the run in the whole text
  std::size_t count = 0;  // characters in the run
  std::vector<std::uint32_t> glyphs;
  std::vector<draw::Point> positions;  // one a glyph, text space
  std::vector<std::size_t> clusters;   // one a glyph: the character index its cluster starts at
  // One a glyph: the exact box of its outline in the glyph's own space (`SizedFace::glyphBounds`),
  // absent without an outline; placed at the glyph's position it is the glyph's ink.
  std::vector<std::optional<draw::Rect>> boxes;
};

class Line {
 public:
  static Line shape(const AttributedText& text);

  // The typographic width: the sum of all advances, kerns included.
  double width() const { return mWidth; }
  // The largest ascent and descent of the line's runs (both positive); 0 for an empty line.
  double ascent() const { return mAscent; }
  double descent() const { return mDescent; }
  // The advances of the white space at the line's end: space, tab and line breaks (not the
  // no-break space U+00A0).
  double trailingWhitespace() const { return mTrailingWhitespace; }
  // The exact box of every glyph outline (text space); nothing when no glyph has an outline.
  const std::optional<draw::Rect>& inkBounds() const { return mInk; }
  const std::vector<LineRun>& runs() const { return mRuns; }

  // Draws the glyph runs into the canvas's current user space, taken as text space (y up):
  // a caller drawing into a y-down canvas translates to the baseline and flips y first. On a
  // canvas of a known size only the glyphs whose ink reaches into it are handed over (a run
  // that lies wholly inside goes as it is), so drawing a small part of a long line costs that
  // part; what shows is the same.
  void draw(draw::Canvas& canvas) const;

 private:
  std::vector<LineRun> mRuns;
  double mWidth = 0;
  double mAscent = 0;
  double mDescent = 0;
  double mTrailingWhitespace = 0;
  std::optional<draw::Rect> mInk;
};

}  // namespace marquo::text
