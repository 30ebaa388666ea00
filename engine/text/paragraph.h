#pragma once
// Paragraph shaping: every piece of text on the board (a phrase, a clock digit, a date line, a
// countdown word) becomes one measured line, a `Para`, by `Paragraph::make`. The text is cut
// into pieces by script; each piece gets a cascade of font keys and a size from the pen's
// face; the space before each digit "1" is narrowed for faces that ask for it.
//
// Layouts call it on one thread at a time; the result is immutable and may be read anywhere.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/pen.h"
#include "engine/text/resources.h"
#include "platform/draw/canvas.h"
#include "platform/text/line.h"

namespace marquo {

// One measured line, immutable once made. Line-box coordinates: points, origin at the top-left
// of the line box, y down.
class Para {
 public:
  Para(text::Line line, double lead);

  const text::Line& line() const { return mLine; }
  // Advance width: typographic width minus trailing white space plus `lead`, at least 0.
  double w() const { return mW; }
  // Ascent plus descent.
  double h() const { return mH; }
  // Ascent: from the top of the line box down to the baseline.
  double base() const { return mBase; }
  // The glyph outlines' box, moved by `lead`; (0, 0, w, h) when the line has no outline.
  const draw::Rect& ink() const { return mInk; }
  // The shift applied when drawing: 0, or the negative narrowing when the text starts with "1".
  double lead() const { return mLead; }
  // The horizontal extent (min, max) of the inked outlines, `lead` included; the ink box's
  // sides when nothing is inked.
  std::pair<double, double> sides() const;

  // Draws the line into a canvas whose user space has its origin at the top-left of the line
  // box and y growing downward; the canvas's state is left as it was.
  void draw(draw::Canvas& canvas) const;

 private:
  text::Line mLine;
  double mW = 0;
  double mH = 0;
  double mBase = 0;
  draw::Rect mInk;
  double mLead = 0;
};

// A shaped piece of text and the horizontal offset at which a layout draws it.
struct Glyph {
  std::shared_ptr<const Para> para;
  double dx = 0;
};

// How a text is set: as running text, or centred in a fixed-width cell (clock and countdown
// digits), which turns the narrowing before "1" off.
enum class Setting { Running, InCell };

namespace Paragraph {

// A coloured run of text: the colour a text "#RRGGBB".
struct Run {
  std::string text;
  std::string color;
};

// One piece of the attributed line: its text, the font keys of its cascade, its size, its
// colour and the kern on its last character.
struct Piece {
  std::string text;
  std::vector<std::string> cascade;
  double size = 0;
  std::array<float, 3> rgb{1, 1, 1};
  std::optional<double> kern;
  bool operator==(const Piece&) const = default;
};

struct Plan {
  std::vector<Piece> pieces;
  double lead = 0;
};

// The pieces `make` shapes, without shaping them (the Hangul sets of `resources` choose where
// a decorative font's missing syllables fall back).
Plan plan(const Resources& resources, const std::vector<Run>& runs, const Pen& pen, double size,
          Setting setting);

// Shapes the runs with the pen's face at `size` points, in the fonts of `resources`, set as
// `setting` says.
std::shared_ptr<const Para> make(const Resources& resources, const std::vector<Run>& runs, const Pen& pen,
                                 double size, Setting setting);

}  // namespace Paragraph

}  // namespace marquo
