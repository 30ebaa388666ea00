/*
 * Draws small shapes through the Cairo canvas and checks single pixels of the bitmap beneath, then
 * tests the bitmap, rectangle and path types and the canvas that records calls. Drawing reaches
 * the bitmap on a flush or when the canvas is destroyed, so pixels are read after one of the two.
 * Sample points lie well inside or outside a shape where exact values are expected, and a
 * tolerance is given where rounding or blending comes in. The recording canvas checks what pixels
 * cannot show: the exact geometry and the state at each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/draw/cairo_canvas.h"
#include "platform/draw/recording_canvas.h"

namespace marquo::draw {
namespace {

using Pixel = Bitmap::Pixel;

// Components run from 0 to 1 in the order red, green, blue, alpha.
const Color RED{1, 0, 0, 1};
const Color BLUE{0, 0, 1, 1};

// A font of one glyph: the unit square of side 10 above the baseline (y up).
class SquareFont final : public GlyphSource {
 public:
  // The glyph number is ignored, so whichever glyph is asked for gives the same square.
  Path glyphOutline(std::uint32_t) const override {
    Path p;
    p.addRect({0, 0, 10, 10});
    return p;
  }
  std::string describe() const override { return "Square 10"; }
};

TEST(CairoCanvas, FillsOpaqueAndTranslucentColoursAsPremultipliedRgbaWithYDown) {
  Bitmap bitmap(8, 8);
  {
    // The inner scope destroys the canvas, which brings the drawing into the bitmap before the
    // pixels are read.
    CairoCanvas canvas(bitmap);
    canvas.fillRect({0, 0, 8, 2}, RED);
    canvas.fillRect({0, 4, 8, 2}, Color{0, 1, 0, 0.5});
  }
  // Row 0 is the top: the red band covers rows 0 and 1.
  EXPECT_EQ(bitmap.pixel(3, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(bitmap.pixel(3, 1), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(bitmap.pixel(3, 2), (Pixel{0, 0, 0, 0}));
  Pixel half = bitmap.pixel(3, 4);
  // Colours are stored multiplied by alpha, so full green at alpha 0.5 is about 128 in both green
  // and alpha, not 255 in green.
  EXPECT_NEAR(half[1], 128, 1);
  EXPECT_NEAR(half[3], 128, 1);
  EXPECT_EQ(half[0], 0);
}

TEST(CairoCanvas, ClipLimitsDrawingUntilRestore) {
  Bitmap bitmap(10, 10);
  CairoCanvas canvas(bitmap);
  canvas.save();
  canvas.clipRect({0, 0, 5, 10});
  canvas.fillRect({0, 0, 10, 5}, RED);
  canvas.restore();
  // The clip to the left half ended with the restore, so this fill reaches x = 7, where the first
  // one left nothing.
  canvas.fillRect({0, 5, 10, 5}, BLUE);
  canvas.flush();
  EXPECT_EQ(bitmap.pixel(2, 2)[0], 255);
  EXPECT_EQ(bitmap.pixel(7, 2)[3], 0);
  EXPECT_EQ(bitmap.pixel(7, 7)[2], 255);
}

TEST(CairoCanvas, ClearBlendErasesWhatItCovers) {
  Bitmap bitmap(10, 10);
  CairoCanvas canvas(bitmap);
  canvas.fillRect({0, 0, 10, 10}, RED);
  canvas.clearRect({0, 0, 5, 10});
  Path dot;
  dot.addRect({6, 0, 2, 2});
  canvas.setBlend(Blend::Clear);
  // With the clear blend the colour does not matter: blue leaves no trace, and the covered pixels
  // become fully transparent.
  canvas.fill(dot, BLUE);
  canvas.flush();
  EXPECT_EQ(bitmap.pixel(2, 5), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(bitmap.pixel(7, 1), (Pixel{0, 0, 0, 0}));
  // This pixel lies outside both the cleared left half and the dot, so its red must survive.
  EXPECT_EQ(bitmap.pixel(8, 5), (Pixel{255, 0, 0, 255}));
}

TEST(CairoCanvas, LayerCompositesOverlapsOnceAtItsAlpha) {
  Bitmap bitmap(10, 10);
  CairoCanvas canvas(bitmap);
  // The alpha applies to the finished layer. Drawn one after the other at 0.5, the two fills would
  // reach 0.75 where they overlap, about 191 instead of 128.
  canvas.beginLayer(0.5);
  canvas.fillRect({0, 0, 6, 10}, RED);
  canvas.fillRect({4, 0, 6, 10}, RED);
  canvas.endLayer();
  canvas.flush();
  // Inside the overlap the red is no denser than outside it.
  EXPECT_EQ(bitmap.pixel(5, 5), bitmap.pixel(1, 5));
  EXPECT_NEAR(bitmap.pixel(5, 5)[3], 128, 1);
}

TEST(CairoCanvas, ShadowIsABlurredOffsetCopyOfTheShapeUnderIt) {
  Bitmap bitmap(40, 40);
  CairoCanvas canvas(bitmap);
  // An offset of 10 to the right puts the shadow at x from 20 to 30, directly beside the shape, so
  // (25, 20) is its middle and shows shadow alone.
  canvas.setShadow({{10, 0}, 4, Color{0, 0, 0, 1}});
  canvas.fillRect({10, 10, 10, 20}, RED);
  canvas.flush();
  EXPECT_EQ(bitmap.pixel(15, 20), (Pixel{255, 0, 0, 255}));  // the shape itself, over its shadow
  Pixel shadowMiddle = bitmap.pixel(25, 20);
  EXPECT_EQ(shadowMiddle[0], 0);
  EXPECT_GT(shadowMiddle[3], 200);
  // Blurred: the edge of the moved shape is partly covered, and the shadow fades out beyond it.
  EXPECT_GT(bitmap.pixel(30, 20)[3], 60);
  // Pixel 30 lies just past the edge of the moved shape, where the blur leaves partial coverage;
  // at 37 the shadow has faded out.
  EXPECT_LT(bitmap.pixel(30, 20)[3], 200);
  EXPECT_EQ(bitmap.pixel(37, 20)[3], 0);
  // A cleared shadow draws nothing more.
  canvas.clearShadow();
  canvas.fillRect({10, 0, 4, 4}, RED);
  canvas.flush();
  // A shadow still in force would cover x from 20 to 24 here.
  EXPECT_EQ(bitmap.pixel(22, 2)[3], 0);
}

TEST(CairoCanvas, GradientsPaintTheClipFromStartToEnd) {
  Bitmap bitmap(100, 10);
  CairoCanvas canvas(bitmap);
  Gradient ramp{{{0, RED}, {1, BLUE}}, Extend::Pad};
  canvas.save();
  canvas.clipRect({0, 0, 100, 5});
  // The ramp runs from x = 10 to 90, and padding extends the end colours beyond it: x = 2 is pure
  // red and x = 97 pure blue. At x = 50, halfway, both are near 128. The clip keeps it out of the
  // rows the radial gradient is checked in.
  canvas.drawLinearGradient(ramp, {10, 0}, {90, 0});
  canvas.restore();
  canvas.drawRadialGradient(Gradient{{{0, BLUE}, {1, BLUE.withAlpha(0)}}, Extend::None}, {50, 8}, 0, {50, 8},
                            4);
  canvas.flush();
  EXPECT_EQ(bitmap.pixel(2, 2), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(bitmap.pixel(97, 2), (Pixel{0, 0, 255, 255}));
  Pixel middle = bitmap.pixel(50, 2);
  EXPECT_NEAR(middle[0], 128, 3);
  EXPECT_NEAR(middle[2], 128, 3);
  // The pixel's centre is about 0.7 from the gradient's centre, out of a radius of 4, so a little
  // of the alpha is already lost.
  EXPECT_GT(bitmap.pixel(50, 8)[3], 200);
  EXPECT_EQ(bitmap.pixel(60, 8)[3], 0);  // beyond the outer circle with no extension
}

TEST(CairoCanvas, StrokesAndImages) {
  Bitmap image(2, 1);
  image.setPixel(0, 0, {255, 0, 0, 255});
  image.setPixel(1, 0, {0, 0, 255, 255});
  Bitmap bitmap(20, 20);
  CairoCanvas canvas(bitmap);
  // Each of the two image pixels is stretched to 10 columns. Nearest sampling keeps the border
  // between them sharp, so both sides hold pure colours.
  canvas.drawImage(image, {0, 0, 20, 4}, Interpolation::Nearest);
  Path line;
  line.moveTo({0, 10});
  line.lineTo({20, 10});
  canvas.stroke(line, RED, {4, LineCap::Butt, LineJoin::Miter, 10});
  canvas.flush();
  EXPECT_EQ(bitmap.pixel(3, 2), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(bitmap.pixel(16, 2), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(bitmap.pixel(5, 4)[3], 0);
  // A stroke of width 4 centred on y = 10 covers y from 8 to 12, which is rows 8 to 11 in full and
  // nothing of rows 7 and 12.
  for (int y = 8; y < 12; ++y) EXPECT_EQ(bitmap.pixel(5, y)[3], 255) << y;
  EXPECT_EQ(bitmap.pixel(5, 7)[3], 0);
  EXPECT_EQ(bitmap.pixel(5, 12)[3], 0);
}

TEST(CairoCanvas, GlyphsAreDrawnInTextSpaceYUp) {
  Bitmap bitmap(30, 30);
  CairoCanvas canvas(bitmap);
  canvas.translate(0, 20);  // the baseline
  // The flip turns text space, with y up, into bitmap space: a height y above the baseline lands
  // on row 20 - y. The square at x = 5 therefore covers columns 5 to 14 and rows 10 to 19.
  canvas.scale(1, -1);
  canvas.drawGlyphs({std::make_shared<SquareFont>(), {1}, {{5, 0}}, BLUE});
  canvas.flush();
  EXPECT_EQ(bitmap.pixel(10, 15), (Pixel{0, 0, 255, 255}));  // above the baseline
  EXPECT_EQ(bitmap.pixel(10, 22)[3], 0);                     // nothing below it
}

TEST(CairoCanvas, KeepsTheBitmapsPixelsItStartsFrom) {
  Bitmap bitmap(4, 4);
  bitmap.setPixel(1, 1, {10, 20, 30, 40});
  { CairoCanvas canvas(bitmap); }
  EXPECT_EQ(bitmap.pixel(1, 1), (Pixel{10, 20, 30, 40}));
  // Drawn over, and again after a flush: what was there and what each step drew all stay.
  {
    CairoCanvas canvas(bitmap);
    canvas.fillRect({2, 0, 1, 1}, RED);
    canvas.flush();
    EXPECT_EQ(bitmap.pixel(2, 0), (Pixel{255, 0, 0, 255}));
    // Drawing goes on after a flush, and the destructor must bring in this later step without
    // undoing the earlier one.
    canvas.fillRect({3, 0, 1, 1}, BLUE);
  }
  EXPECT_EQ(bitmap.pixel(1, 1), (Pixel{10, 20, 30, 40}));
  EXPECT_EQ(bitmap.pixel(2, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(bitmap.pixel(3, 0), (Pixel{0, 0, 255, 255}));
}

// A bitmap whose pixel count is odd (the last pixel on its own): every pixel is kept across a
// draw, and the last one is drawn over as the colour it holds.
TEST(CairoCanvas, KeepsAndBlendsEveryPixelOfABitmapOfOddSize) {
  Bitmap bitmap(3, 3);
  auto start = [](int i) -> Pixel {
    // Each pixel gets values of its own, from 0, 1, 2 up to 70, 71, 72, so pixels that were
    // swapped or shifted would be noticed.
    const auto v = static_cast<std::uint8_t>(10 * i);
    return {v, static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v + 2), 255};
  };
  for (int i = 0; i < 8; ++i) bitmap.setPixel(i % 3, i / 3, start(i));
  bitmap.setPixel(2, 2, {200, 50, 10, 255});
  {
    CairoCanvas canvas(bitmap);
    canvas.fillRect({2, 2, 1, 1}, Color{1, 0, 0, 0.5});
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bitmap.pixel(i % 3, i / 3), start(i)) << i;
  // Half of opaque red over (200, 50, 10).
  const Pixel last = bitmap.pixel(2, 2);
  // Half of 255 plus half of 200 is 227.5 for red; green halves from 50 to 25 and blue from 10 to
  // 5. Opaque stays opaque.
  const int expected[4] = {228, 25, 5, 255};
  for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(last[c], expected[c], 1) << c;
}

TEST(Bitmap, TakesOverPixelsOnlyOfItsOwnSize) {
  std::vector<std::uint8_t> pixels(2 * 3 * 4, 0);
  // Pixels lie row by row with four bytes each: (y * width + x) * 4 is (2 * 2 + 1) * 4 = 20.
  pixels[(2 * 2 + 1) * 4] = 7;  // (1, 2), red
  const Bitmap taken(2, 3, std::move(pixels));
  EXPECT_EQ(taken.pixel(1, 2), (Pixel{7, 0, 0, 0}));
  EXPECT_EQ(taken.byteCount(), 24u);
  // A buffer of the wrong length, here 23 bytes instead of 24, gives an empty bitmap, and so does
  // a width of zero.
  EXPECT_TRUE(Bitmap(2, 3, std::vector<std::uint8_t>(23)).empty());
  EXPECT_TRUE(Bitmap(0, 3, std::vector<std::uint8_t>()).empty());
}

TEST(Rect, IntersectedIsTheCommonPartOrNothing) {
  const Rect a{0, 0, 10, 6};
  // The other rectangle spans x from 4 to 14 and y from -2 to 2, leaving x from 4 to 10 and y from
  // 0 to 2 in common.
  EXPECT_EQ(a.intersected({4, -2, 10, 4}), (Rect{4, 0, 6, 2}));
  EXPECT_EQ(a.intersected({2, 1, 3, 3}), (Rect{2, 1, 3, 3}));
  EXPECT_TRUE(a.intersected({12, 0, 3, 3}).empty());
  EXPECT_TRUE(a.intersected({}).empty());
}

TEST(Bitmap, ShownWithinBoundsThePixelsThatAreNotFullyTransparent) {
  Bitmap bitmap(20, 10);
  EXPECT_TRUE(bitmap.shownWithin(0, 0, 20, 10).empty());
  bitmap.setPixel(3, 2, {0, 0, 0, 1});
  bitmap.setPixel(15, 7, {9, 0, 0, 0});  // light without coverage shows too
  bitmap.setPixel(8, 9, {255, 255, 255, 255});
  // Columns 3 to 15 and rows 2 to 9, both ends included, make 13 by 8.
  EXPECT_EQ(bitmap.shownWithin(0, 0, 20, 10), (Rect{3, 2, 13, 8}));
  // The area asked about leaves out column 3 and row 9, so the pixel at (15, 7) is the one that
  // remains.
  EXPECT_EQ(bitmap.shownWithin(4, 0, 20, 9), (Rect{15, 7, 1, 1}));
  EXPECT_EQ(bitmap.shownWithin(-5, -5, 100, 100), (Rect{3, 2, 13, 8}));  // kept inside the bitmap
  EXPECT_EQ(bitmap.shownWithin(4, 0, 8, 9), (Rect{4, 0, 0, 0}));         // nothing there
  // Grown by a margin, and kept inside the columns and rows asked about.
  EXPECT_EQ(bitmap.shownWithin(0, 0, 20, 10, 2), (Rect{1, 0, 17, 10}));
  // The margin of 2 would reach from row 5 to row 9, but row 9 was not asked about, so four rows
  // remain instead of five.
  EXPECT_EQ(bitmap.shownWithin(4, 0, 20, 9, 2), (Rect{13, 5, 5, 4}));
}

TEST(RecordingCanvas, KeepsEveryCallWithItsStateForExactGeometry) {
  RecordingCanvas canvas(100, 50);
  canvas.save();
  canvas.translate(10, 20);
  canvas.scale(2, 2);
  canvas.setAlpha(0.25);
  Path rounded;
  rounded.addRoundedRect({0, 0, 10, 4}, 3, 3);
  canvas.fill(rounded, RED);
  canvas.restore();
  canvas.beginLayer(0.5);
  canvas.stroke(rounded, BLUE, {2, LineCap::Round, LineJoin::Round, 4});
  canvas.endLayer();
  canvas.restore();  // unmatched: ignored

  auto fills = canvas.calls(RecordingCanvas::Op::Fill);
  ASSERT_EQ(fills.size(), 1u);
  // The translation came before the scale, so the offset of 10, 20 is not doubled.
  EXPECT_EQ(fills[0].transform, (Affine{2, 0, 0, 2, 10, 20}));
  EXPECT_EQ(fills[0].alpha, 0.25);
  // Each radius is clamped to half its side: corners of 3 across and 2 down.
  const auto& e = fills[0].path.elements();
  // One move, four sides, four corner curves and the close make ten elements.
  ASSERT_EQ(e.size(), 10u);
  EXPECT_EQ(e[0].points[0], (Point{3, 0}));
  EXPECT_EQ(e[1].points[0], (Point{7, 0}));
  EXPECT_EQ(e[2].verb, Path::Verb::Cubic);
  EXPECT_EQ(e[2].points[2], (Point{10, 2}));
  EXPECT_EQ(e[9].verb, Path::Verb::Close);
  EXPECT_EQ(fills[0].path.controlBounds(), (Rect{0, 0, 10, 4}));

  auto strokes = canvas.calls(RecordingCanvas::Op::Stroke);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].transform, Affine{});  // restored
  EXPECT_EQ(strokes[0].alpha, 1);             // a layer starts at alpha 1
  EXPECT_EQ(strokes[0].stroke.width, 2);
  // The unmatched restore is not recorded either, which is also why the last call is the end of
  // the layer.
  EXPECT_EQ(canvas.calls(RecordingCanvas::Op::Restore).size(), 1u);
  EXPECT_EQ(canvas.calls().back().op, RecordingCanvas::Op::EndLayer);
}

TEST(Path, ArcsAndEllipsesAreCubicsOnTheCircle) {
  Path arc;
  arc.addArc({0, 0}, 10, 0, std::numbers::pi);
  ASSERT_EQ(arc.elements().size(), 3u);  // move + two quarter circles
  EXPECT_EQ(arc.elements()[0].points[0], (Point{10, 0}));
  Point end = arc.elements()[2].points[2];
  // The end point is computed from pi in floating point, so it is compared with a small tolerance.
  EXPECT_NEAR(end.x, -10, 1e-12);
  EXPECT_NEAR(end.y, 0, 1e-12);
  Point quarter = arc.elements()[1].points[2];
  EXPECT_NEAR(quarter.y, 10, 1e-12);  // clockwise on screen: through +y
  Path ellipse;
  ellipse.addEllipse({0, 0, 20, 10});
  // The control points of the quarter curves lie on the sides of the enclosing rectangle, so even
  // their bounds match it exactly.
  EXPECT_EQ(ellipse.controlBounds(), (Rect{0, 0, 20, 10}));
  EXPECT_EQ(ellipse.elements().size(), 6u);
  // Closing returns to the starting point, the rightmost point of the ellipse.
  EXPECT_EQ(ellipse.currentPoint(), (Point{20, 5}));
}

TEST(Path, ExactBoundsFollowTheCurvesNotTheirControlPoints) {
  Path arch;
  arch.moveTo({0, 0});
  arch.quadTo({5, 10}, {10, 0});
  arch.close();
  EXPECT_EQ(arch.controlBounds(), (Rect{0, 0, 10, 10}));
  ASSERT_TRUE(arch.bounds());
  // The curve peaks halfway along, at 2 * 0.5 * 0.5 * 10 = 5, half the height of its control
  // point.
  EXPECT_NEAR(arch.bounds()->height, 5, 1e-12);
  Path ellipse;
  ellipse.addEllipse({2, 4, 20, 10});
  auto box = ellipse.bounds();
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->x, 2, 1e-12);
  EXPECT_NEAR(box->maxY(), 14, 1e-12);
  // An empty path has no bounds at all, rather than a rectangle of size zero.
  EXPECT_FALSE(Path().bounds());
}

}  // namespace
}  // namespace marquo::draw
