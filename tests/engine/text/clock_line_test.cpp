/*
 * Checks the clock's rows below the level of a whole sign: glyphs are shaped once by lineGlyphs,
 * lineLayout places them for given hour digits, and slotKey names the glyphs a moment picks. The
 * shaping helper fixes the size at 100, so many expected lengths read as percentages of the digit
 * size. The battery tests skip that path: they draw a hand-made glyph on a recording canvas and
 * compare the recorded calls, their order and their bounds with numbers worked out by hand.
 */
#include "engine/text/clock_line.h"

#include <gtest/gtest.h>

#include "engine/text/layout_draw.h"
#include "platform/draw/recording_canvas.h"
#include "tests/engine/text/bundled_resources.h"

namespace marquo {
namespace {

using Layout::BatShow;
using Layout::Shape;

// Times here are milliseconds since midnight, with no zone or date involved.
constexpr double HOUR = 3600000;
constexpr double MINUTE = 60000;

// Gives no leading zero: 7 is {7}, 10 is {1, 0} and 0 is {0}. Meant for shown hours, so at most
// two digits.
std::vector<int> digitsOf(int v) {
  if (v >= 10) return {v / 10, v % 10};
  return {v};
}

Layout::LineGlyphs glyphs(const Pen& bold, const Pen& thin, const Shape& shape,
                          std::optional<std::string> date = std::nullopt,
                          std::optional<BatShow> bat = std::nullopt) {
  return Layout::lineGlyphs(builtResources(), "#FFFFFF", bold, thin, 100, date, shape, bat);
}

TEST(ClockLine, SlotKeysFollowTheClockOverADay) {
  const Pen pen = Pen::text("jost");
  for (bool h24 : {false, true}) {
    const Shape shape{.time = true, .date = false, .ampm = !h24, .ratio = 1};
    const auto g = glyphs(pen, pen, shape);
    for (int hour = 0; hour < 24; ++hour) {
      SCOPED_TRACE(testing::Message() << "hour " << hour << " h24 " << h24);
      // Hours 0 and 12 both show as 12 on a 12-hour clock, as hour % 12 is 0 for them; 13 shows as
      // 1.
      const int shown = h24 ? hour : (hour % 12 == 0 ? 12 : hour % 12);
      const auto line = Layout::lineLayout(g, digitsOf(shown), h24, 10, 0);
      const double t = hour * HOUR + 47 * MINUTE + 38000;
      std::string expected;
      for (int d : digitsOf(shown)) expected += std::to_string(d) + ",";
      // The colon has its own pick, hour units times 6 plus minute tens, because its place depends
      // on both neighbours. For 23:47 that is 3 × 6 + 4 = 22, so the 24-hour key is "2,3,22,4,7".
      expected += std::to_string((shown % 10) * 6 + 4) + ",4,7";
      EXPECT_EQ(Layout::slotKey(line.time, t), expected);
      EXPECT_EQ(Layout::slotKey(line.stack, t), h24 ? "3,8" : (hour >= 12 ? "3,8,1" : "3,8,0"));
      // The key changes with every second and is the same a moment later within it.
      EXPECT_EQ(Layout::slotKey(line.stack, t + 999), Layout::slotKey(line.stack, t));
      EXPECT_NE(Layout::slotKey(line.stack, t + 1000), Layout::slotKey(line.stack, t));
    }
  }
}

TEST(ClockLine, ColonOffsetsOfTextAndSegmentFaces) {
  const Pen jost = Pen::text("jost");
  const auto text = glyphs(jost, jost, Shape{});
  // Ten hour units times six minute tens.
  ASSERT_EQ(text.colon.size(), 60u);
  // Without `one` the hour digits are the cell digits, and the colon between "1" and "0" is
  // shifted so that both ink gaps are equal.
  EXPECT_EQ(text.hour[1].para, text.big[1].para);
  // Entry 6 is the colon after an hour ending in 1 and before minutes starting with 0.
  const Glyph& between = text.colon[1 * 6 + 0];
  auto [cmin, cmax] = between.para->sides();
  auto [hmin, hmax] = text.hour[1].para->sides();
  auto [bmin, bmax] = text.big[0].para->sides();
  // The blank between the hour digit's ink and the end of its own width. The hour takes its
  // natural width, so no cell padding is added here.
  const double hourTrail = text.hour[1].para->w() - hmax;
  const double gapBefore = hourTrail + cmin + between.dx;
  // Minute digits are centred in cells cw wide, so half the spare cell width comes before the
  // digit's own blank.
  const double minuteLead = (text.cw - text.big[0].para->w()) / 2 + bmin;
  // Moving the colon right by dx widens the gap before it and narrows this one by the same amount,
  // hence the opposite signs.
  const double gapAfter = (between.para->w() - cmax) - between.dx + minuteLead;
  EXPECT_NEAR(gapBefore, gapAfter, 1e-9);
  EXPECT_NE(between.dx, 0);
  // All sixty entries share one shaped colon; only the offset differs between them.
  for (const auto& entry : text.colon) EXPECT_EQ(entry.para, text.colon[0].para);

  const Pen segments = Pen::digit("dseg7c", Pen::Weight::Bold, "jost", "en");
  const auto seg = glyphs(segments, segments, Shape{});
  EXPECT_NE(seg.hour[1].para, seg.big[1].para);
  for (const auto& entry : seg.colon) EXPECT_EQ(entry.dx, 0);

  // The colon is raised by nine tenths of its face's colon height, above the digits' line:
  // at size 100 that is 0.9 × 0.08 × 100 for Jost and 0.9 × 0.013 × 100 for the segments.
  const std::pair<const Layout::LineGlyphs*, double> lifts[] = {{&text, 7.2}, {&seg, 1.17}};
  for (const auto& [g, lift] : lifts) {
    SCOPED_TRACE(lift);
    EXPECT_NEAR(g->lift, lift, 1e-9);
    // One hour digit gives four glyphs: hour, colon and two minute digits. Index 1 is therefore
    // the colon and 2 the first minute digit.
    const auto line = Layout::lineLayout(*g, {7}, true, 10, 0);
    ASSERT_EQ(line.time.size(), 4u);
    EXPECT_NEAR(line.time[1].y, line.time[2].y - lift, 1e-9);
  }
}

TEST(ClockLine, SecondsShrinkOnlyForATallAmPmMark) {
  const Pen pen = Pen::text("jost");
  const auto plain = glyphs(pen, pen, Shape{.time = true, .date = false, .ampm = false, .ratio = 1});
  EXPECT_DOUBLE_EQ(plain.ssize, 45);
  const auto marked = glyphs(pen, pen, Shape{.time = true, .date = false, .ampm = true, .ratio = 1});
  EXPECT_LE(marked.ssize, 45);
  // Seconds, the mark and the gap fit the main digits' ink height.
  const double inkL = pen.face().inkLatin;
  // 2 × inkL times a size is the ink height of digits at that size. The 4 taken off the main
  // digits' height is the gap between the seconds and the mark.
  EXPECT_LE(2 * inkL * marked.ssize + marked.pm.para->ink().height, 2 * inkL * 100 - 4 + 1e-6);
}

TEST(ClockLine, DateOnlyShapeSitsOnTheMainBaseline) {
  const Pen pen = Pen::text("jost");
  const auto g = glyphs(pen, pen, Shape{.time = false, .date = true, .ampm = false, .ratio = 1}, "12.25 THU",
                        BatShow{"80", 0.8, false, false, "#FFFFFF"});
  const auto line = Layout::lineLayout(g, {1, 2}, false, 10, 0);
  EXPECT_TRUE(line.time.empty());
  EXPECT_TRUE(line.stack.empty());
  ASSERT_EQ(line.date.size(), 1u);
  // A glyph's y is its top, so y plus base is its baseline. The date must land where the main
  // digits' baseline would be, though no time is drawn.
  EXPECT_DOUBLE_EQ(line.date[0].y + g.date[0].para->base(), g.big[0].para->base());
  EXPECT_DOUBLE_EQ(line.top, line.date[0].y);
  EXPECT_DOUBLE_EQ(line.h, g.date[0].para->h());
  ASSERT_TRUE(line.bat.has_value());
  // The battery starts right where the date text ends; the space between them belongs to the mark
  // itself, as batteryMark shows below.
  EXPECT_DOUBLE_EQ(line.bat->x, line.dateBox.x + g.date[0].para->w());

  // A battery without a shown date text is never shaped.
  const auto noDate = glyphs(pen, pen, Shape{.time = true, .date = false, .ampm = false, .ratio = 1}, "12.25",
                             BatShow{"80", 0.8, false, false, "#FFFFFF"});
  EXPECT_FALSE(noDate.bat.has_value());
  EXPECT_TRUE(noDate.date.empty());
}

TEST(ClockLine, RowsAlignLeftCentreAndRight) {
  const Pen pen = Pen::text("jost");
  const auto g = glyphs(pen, pen, Shape{.time = true, .date = true, .ampm = false, .ratio = 1.5}, "1.2");
  for (int align : {-1, 0, 1}) {
    SCOPED_TRACE(align);
    const auto line = Layout::lineLayout(g, {1, 0}, true, 10, align);
    // The date must be narrower than the line, or the three alignments would give the same x and
    // prove nothing.
    ASSERT_LT(line.dateBox.width, line.w);
    const double expected = align == -1  ? 0
                            : align == 0 ? (line.w - line.dateBox.width) / 2
                                         : line.w - line.dateBox.width;
    EXPECT_DOUBLE_EQ(line.dateBox.x, expected);
    // The time row is the widest row: it spans the whole width.
    EXPECT_DOUBLE_EQ(line.time[0].x, 0);
    EXPECT_NEAR(line.stackBox.maxX(), line.w, 1e-9);
    // The date row sits above the time row, one pitch plus half its cap height above the ink.
    EXPECT_LT(line.top, 0);
    EXPECT_LT(line.cy, g.big[0].para->base());
  }
}

// A battery glyph with round numbers: cap 10, date size 10, space 3, stem 1.
Layout::BatGlyph battery(double level, bool charging) {
  // The number always reads "50" whatever the level, so its shape and place stay the same across
  // cases and only the bar changes.
  return Layout::BatGlyph{
      .show = BatShow{"50", level, charging, false, "#FF0000"},
      .num = Layout::glyphOf(builtResources(), "50", "#FF0000", Pen::text("jost"), 10, Setting::Running),
      .cap = 10,
      .em = 10,
      .space = 3,
      .stem = 1};
}

void expectBounds(const draw::Path& path, draw::Rect rect) {
  auto bounds = path.controlBounds();
  // An empty path has no bounds. The assertion leaves only this helper, before the missing value
  // is read; the calling test goes on.
  ASSERT_TRUE(bounds.has_value());
  EXPECT_NEAR(bounds->x, rect.x, 1e-9);
  EXPECT_NEAR(bounds->y, rect.y, 1e-9);
  EXPECT_NEAR(bounds->width, rect.width, 1e-9);
  EXPECT_NEAR(bounds->height, rect.height, 1e-9);
}

TEST(ClockLine, BatteryMarkGeometry) {
  using Op = draw::RecordingCanvas::Op;
  struct Case {
    double level;
    double fill;
  } cases[] = {{0.5, 7.5}, {1.3, 15}, {-0.1, 0}};
  // The bar has 19 − 2 × 2 = 15 to fill, so 0.5 gives 7.5. Levels outside 0 to 1 are held to the
  // ends: 1.3 fills 15 and −0.1 fills nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    draw::RecordingCanvas canvas;
    Layout::batteryMark(battery(c.level, false), 100, 50, canvas);
    // Body at x 103 (after the space), top 40, 19 wide and 10 tall; line width 1, inset 2.
    const auto strokes = canvas.calls(Op::Stroke);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].stroke.width, 1);
    // The outline's path runs half a line width inside the body, so its outer edge falls exactly
    // on the body's edge.
    expectBounds(strokes[0].path, {103.5, 40.5, 18, 9});
    const auto fills = canvas.calls(Op::Fill);
    ASSERT_EQ(fills.size(), 2u);
    // At level 0 the fill call is still recorded, so the nub stays at index 1, but the bar's
    // bounds are not compared.
    if (c.fill > 0) expectBounds(fills[0].path, {105, 42, c.fill, 6});
    expectBounds(fills[1].path, {122, 43, 1.2, 4});  // the nub
    EXPECT_EQ(fills[0].color, (draw::Color{1, 0, 0, 1}));
    EXPECT_EQ(canvas.calls(Op::BeginLayer).size(), 1u);
    EXPECT_EQ(canvas.calls(Op::EndLayer).size(), 1u);
    EXPECT_TRUE(canvas.calls(Op::Clip).empty());
    // The number starts after the body, the nub and a gap of 0.15 em, on the baseline.
    const auto glyphsDrawn = canvas.calls(Op::Glyphs);
    ASSERT_FALSE(glyphsDrawn.empty());
    const auto& placed = glyphsDrawn[0].transform;
    // 103 + 19 + 1.2 + 0.15 × 10 = 124.7, then the text's own lead.
    EXPECT_NEAR(placed.tx, 124.7 + battery(0.5, false).num.para->lead(), 1e-9);
    EXPECT_NEAR(placed.ty, 50, 1e-9);
    EXPECT_EQ(placed.d, -1);
  }
}

TEST(ClockLine, ChargingBoltIsCutClearInsideTheLayer) {
  using Op = draw::RecordingCanvas::Op;
  draw::RecordingCanvas canvas;
  Layout::batteryMark(battery(0.5, true), 100, 50, canvas);
  const auto& calls = canvas.calls();
  // Finds the first call of a kind at or after `from`. A missing one gives calls.size(), so the
  // order assertions fail before that index is used.
  auto index = [&](Op op, std::size_t from = 0) {
    for (std::size_t i = from; i < calls.size(); ++i) {
      if (calls[i].op == op) return i;
    }
    return calls.size();
  };
  const std::size_t layer = index(Op::BeginLayer);
  const std::size_t clip = index(Op::Clip);
  const std::size_t end = index(Op::EndLayer);
  ASSERT_LT(layer, clip);
  ASSERT_LT(clip, end);
  // The clip is the body drawn in by the line width of 1 on each side, which keeps the cut from
  // eating into the outline.
  expectBounds(calls[clip].path, {104, 41, 17, 8});
  // The bolt: stroked clear with a 2.2 wide round-joined line, then filled normally.
  const std::size_t cut = index(Op::Stroke, clip);
  const std::size_t fill = index(Op::Fill, cut);
  ASSERT_LT(fill, end);
  // Clear erases whatever lies beneath it, so it has to happen inside the layer; there it removes
  // only the battery's own pixels and not what was on the canvas before.
  EXPECT_EQ(calls[cut].blend, draw::Blend::Clear);
  EXPECT_NEAR(calls[cut].stroke.width, 2.2, 1e-12);
  EXPECT_EQ(calls[cut].stroke.join, draw::LineJoin::Round);
  EXPECT_EQ(calls[fill].blend, draw::Blend::Normal);
  // The same path is cut and then filled, so the half of the stroke outside the bolt, 1.1 wide,
  // stays as a clear rim around it.
  EXPECT_EQ(calls[fill].path, calls[cut].path);
  // The bolt is 34 units tall, scaled to the clip's height of 8 and widened by 1.3. It spans units
  // 1 to 21 across, so taking 11 of them from 112.5, the body's middle, centres it; it is about
  // 6.12 wide.
  const double u = 8.0 / 34, xs = 1.3 * u, bx = 112.5 - 11 * xs;
  expectBounds(calls[fill].path, {bx + xs, 41, 20 * xs, 34 * u});
}

TEST(ClockLine, WidestDigitOfAPen) {
  const auto em = Layout::clockEm(builtResources(), Pen::text("jost"));
  ASSERT_EQ(em.wide.size(), 1u);
  const double widest =
      Layout::glyphOf(builtResources(), em.wide, "#FFFFFF", Pen::text("jost"), 100, Setting::Running)
          .para->w();
  // The cell width is kept per unit of size, so it is measured once at 100 and divided. No digit
  // may be wider, or it would spill out of its cell.
  EXPECT_DOUBLE_EQ(em.cw, widest / 100);
  for (const auto& digit : DIGIT_CHARS()) {
    EXPECT_LE(Layout::glyphOf(builtResources(), digit, "#FFFFFF", Pen::text("jost"), 100, Setting::Running)
                  .para->w(),
              widest);
  }
}

}  // namespace
}  // namespace marquo
