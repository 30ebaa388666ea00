#pragma once
// The clock's line glyphs and slots, and the drawing routines of the clock's sprites.
//
// A clock shows a time row (hour digits, a colon, two minute digits and a small stack of two
// seconds digits with an optional am/pm mark above them) and may show a date row above it that
// can end in a battery mark. `lineGlyphs` shapes, once per layout, every glyph the clock can
// ever need; `lineLayout` places them into slots, each a list of alternative glyphs and a pick
// that chooses one from the local wall time, so that a running clock shapes no text between
// layouts. Positions are points, y down, x from the left edge of the widest row, y = 0 at the
// top of the main digits' line box. Everything runs on the rendering thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/paragraph.h"
#include "engine/text/pen.h"
#include "platform/draw/canvas.h"
#include "platform/draw/geometry.h"

namespace marquo::Layout {

// Which parts of the clock exist.
struct Shape {
  bool time = true;   // the time row is shown
  bool date = false;  // the date row is shown
  bool ampm = false;  // the time row carries an am/pm mark
  double ratio = 1;   // main size divided by date size

  bool operator==(const Shape&) const = default;
};

// The battery as shown.
struct BatShow {
  std::string text;  // the percentage as decimal digits, no percent sign
  double level = 0;  // charge, 0 to 1
  bool charging = false;
  bool low = false;
  std::string color;  // colour of the mark and its number

  bool operator==(const BatShow&) const = default;
};

// The battery ready to draw.
struct BatGlyph {
  BatShow show;
  Glyph num;         // the number, shaped
  double cap = 0;    // height of the battery body (the date text's cap height)
  double em = 0;     // the date size
  double space = 0;  // width of one space between date text and battery
  double stem = 0;   // ink width of "I", the model for the outline's line width
};

// Everything shaped for one clock.
struct LineGlyphs {
  std::vector<Glyph> big;    // "0" … "9" at the main size, cell digits
  std::vector<Glyph> hour;   // "0" … "9" for the hour positions
  std::vector<Glyph> sec;    // "0" … "9" at the seconds size, cell digits
  std::vector<Glyph> colon;  // 60 entries sharing one ":", entry h × 6 + m offset by its dx
  double lift = 0;           // how far the colon is raised
  Glyph am;
  Glyph pm;
  std::vector<Glyph> date;  // the date text at the date size, or nothing
  double cw = 0;            // largest advance among `big` (the minute cell width)
  double sw = 0;            // largest advance among `sec` (the seconds cell width)
  double secL = 0;          // where a seconds digit's ink starts inside its cell
  double apX = 0;           // left edge of the ink of "pm"
  double apY = 0;           // top edge of the ink of "pm"
  double size = 0;          // main size
  double ssize = 0;         // seconds size
  double dsize = 0;         // date size
  Pen bold;                 // pen of the time row
  Pen thin;                 // pen of the date row
  Shape shape;
  std::optional<BatGlyph> bat;
};

// One place in a row.
struct Slot {
  std::vector<Glyph> glyphs;        // the alternatives
  double cell = 0;                  // width the chosen glyph is centred in; 0: no centring
  double x = 0;                     // the cell's left edge
  double y = 0;                     // the top of the paragraph's line box
  std::function<int(double)> pick;  // local wall time in milliseconds → index into glyphs
};

// Where the battery part of the date row lies.
struct LineBattery {
  BatGlyph g;
  double x = 0;     // where the battery part starts
  double base = 0;  // the date row's baseline
};

// The placed clock.
struct LineLayout {
  double w = 0;             // width of the widest row
  double h = 0;             // height from `top` to the lowest line box bottom
  double top = 0;           // the highest line box top
  double cy = 0;            // midway between the main baseline and the highest ink
  double cx = 0;            // w / 2
  double span = 0;          // from the highest ink to the main baseline
  std::vector<Slot> time;   // hour digits, colon, minute tens, minute units
  std::vector<Slot> stack;  // seconds tens, seconds units and the am/pm mark when shown
  draw::Rect stackBox;
  std::vector<Slot> date;  // the date slot, or nothing
  draw::Rect dateBox;      // the date row including the battery
  std::optional<LineBattery> bat;
};

// Shapes every glyph of one clock: colour "#" and six hexadecimal digits, the time row's and
// the date row's pens, the main size, the date text (may be absent), the shape and the battery
// (may be absent; shaped only together with a shown date text).
LineGlyphs lineGlyphs(const Resources& resources, const std::string& color, const Pen& bold, const Pen& thin,
                      double size, const std::optional<std::string>& date, const Shape& shape,
                      const std::optional<BatShow>& bat);

// Places the glyphs: `hour` holds the shown hour's one or two digits (of a longer list the last
// two are placed, and a number outside 0 … 9 is placed as 0); align −1 left, 0 centre, 1 right.
LineLayout lineLayout(const LineGlyphs& g, const std::vector<int>& hour, bool h24, double pitch, int align);

// Draws the slots' picks at local wall time t (milliseconds) into a y-down canvas in points.
void drawSlots(const std::vector<Slot>& slots, double t, draw::Canvas& canvas);

// Each slot's pick at t in decimal, joined by ",": equal keys draw equal images.
std::string slotKey(const std::vector<Slot>& slots, double t);

// Draws the battery glyph with its part of the date row starting at x, on baseline `base`.
void batteryMark(const BatGlyph& g, double x, double base, draw::Canvas& canvas);

// The widest digit of a pen: its advance per unit size, and the digit as a one-character text
// (the first of equal widest).
struct ClockEm {
  double cw = 0;
  std::string wide;
};
ClockEm clockEm(const Resources& resources, const Pen& pen);

}  // namespace marquo::Layout
