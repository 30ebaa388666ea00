// A long line drawn into a small canvas hands over only the glyphs that reach into it, and the
// part drawn is exactly that part of the whole line.
#include <gtest/gtest.h>

#include <string>

#include "platform/draw/cairo_canvas.h"
#include "platform/draw/recording_canvas.h"
#include "platform/text/line.h"

namespace marquo::text {
namespace {

const std::string FIXTURES = std::string(MARQUO_BINARY_DIR) + "/fixtures/fonts/";

Line longLine(int repeats) {
  auto descriptor = Descriptor::fromFile(FIXTURES + "MarquoTestA.ttf");
  EXPECT_TRUE(descriptor.has_value());
  std::string text;
  for (int i = 0; i < repeats; ++i) text += "AV1 A";
  AttributedText attributed;
  attributed.append(text, Font::make(*descriptor, 10), draw::Color{1, 1, 1, 1});
  return Line::shape(attributed);
}

// Draws the line with its start at x = `left` and its baseline at y = 14 (y down).
void drawAt(const Line& line, draw::Canvas& canvas, double left) {
  canvas.translate(left, 14);
  canvas.scale(1, -1);
  line.draw(canvas);
}

std::size_t glyphsHandedOver(const draw::RecordingCanvas& canvas) {
  std::size_t count = 0;
  for (const auto& call : canvas.calls(draw::RecordingCanvas::Op::Glyphs)) count += call.glyphs.size();
  return count;
}

TEST(TextLineDrawnPart, APartOfALongLineDrawsAsThatPartOfTheWholeLine) {
  const Line line = longLine(400);  // 2000 glyphs over about 10,000 points
  const int wholeWidth = static_cast<int>(line.width()) + 10;
  draw::Bitmap whole(wholeWidth, 20);
  {
    draw::CairoCanvas canvas(whole);
    drawAt(line, canvas, 2.5);
  }
  for (const int offset : {0, 5003, wholeWidth - 100}) {
    SCOPED_TRACE(offset);
    draw::Bitmap part(100, 20);
    {
      draw::CairoCanvas canvas(part);
      drawAt(line, canvas, 2.5 - offset);
    }
    int differing = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 100; ++x) differing += part.pixel(x, y) != whole.pixel(x + offset, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
}

TEST(TextLineDrawnPart, OnlyTheGlyphsThatReachIntoTheCanvasAreHandedOver) {
  const Line line = longLine(400);
  std::size_t total = 0;
  for (const LineRun& run : line.runs()) total += run.glyphs.size();
  ASSERT_EQ(total, 2000u);

  draw::RecordingCanvas part(100, 20);
  drawAt(line, part, -5000);
  EXPECT_GT(glyphsHandedOver(part), 0u);
  EXPECT_LT(glyphsHandedOver(part), 30u);  // about 100 points of a line of 2.5-point to 6-point glyphs

  // A canvas without a size, or one that holds the whole line, gets every glyph.
  draw::RecordingCanvas unbounded;
  drawAt(line, unbounded, -5000);
  EXPECT_EQ(glyphsHandedOver(unbounded), total);
  draw::RecordingCanvas holding(static_cast<int>(line.width()) + 10, 20);
  drawAt(line, holding, 2);
  EXPECT_EQ(glyphsHandedOver(holding), total);

  // A line wholly outside the canvas hands nothing over.
  draw::RecordingCanvas outside(100, 20);
  drawAt(line, outside, 200);
  EXPECT_EQ(glyphsHandedOver(outside), 0u);
}

}  // namespace
}  // namespace marquo::text
