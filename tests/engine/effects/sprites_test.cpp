/*
 * Checks the sprite makers and the unit shape paths they scale. A maker returns a Kind that pairs
 * a box around the anchor at (0, 0), y pointing down, with a draw function whose ink has to stay
 * in that box. The recording canvas captures paths, strokes, gradients and transforms for
 * comparison with computed numbers, while the Cairo canvas paints real pixels to hold box and ink
 * against each other. The shape tests at the end pin the point order and element counts of the
 * paths themselves.
 */
#include "engine/effects/sprites.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/shapes.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/cairo_canvas.h"
#include "platform/draw/recording_canvas.h"

namespace marquo {
namespace {

using draw::RecordingCanvas;
using Op = RecordingCanvas::Op;

struct BoxCase {
  const char* name;
  Kind kind;
  double l, t, r, b;
  bool soft;
};

TEST(Sprites, MakersHaveTheirBoxesAndSoftness) {
  // A streak lies wholly to the left of its anchor and a comet wholly to the right; the other
  // kinds are centred on it. A shape's box reaches 0.6 of its size each way, with or without an
  // outline: 0.6 × 20 = 12 and 0.6 × 60 = 36.
  const BoxCase cases[] = {
      {"dot", Effects::dot(2.2), -2.2, -2.2, 2.2, 2.2, false},
      {"box", Effects::box(6, 4), -3, -2, 3, 2, false},
      {"ellipse", Effects::ellipse(10, 3), -5, -1.5, 5, 1.5, false},
      {"streak", Effects::streak(3.4, 22), -22, -1.7, 0, 1.7, false},
      {"vline", Effects::vline(2, 34.4), -1, -17.2, 1, 17.2, false},
      {"star shape", Effects::shape(Shapes::star(), 20, 0), -12, -12, 12, 12, false},
      {"heart outline", Effects::shape(Shapes::heart(), 60, 2.4), -36, -36, 36, 36, false},
      {"comet", Effects::comet(4, 161.55), 0, -2, 161.55, 2, true},
      {"glow", Effects::glow(30), -30, -30, 30, 30, true},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(c.kind.l, c.l);
    EXPECT_DOUBLE_EQ(c.kind.t, c.t);
    EXPECT_DOUBLE_EQ(c.kind.r, c.r);
    EXPECT_DOUBLE_EQ(c.kind.b, c.b);
    EXPECT_EQ(c.kind.soft, c.soft);
    EXPECT_EQ(c.kind.sharp, 1.0);
    ASSERT_TRUE(c.kind.draw);
  }
}

// A round cap adds half the line width beyond each end, so the segment has to be one full width
// shorter than the box. The streak of 22 by 3.4 therefore runs from -22 + 1.7 = -20.3 to -1.7.
TEST(Sprites, CapsulesAreRoundCappedStrokesInsideTheirBoxes) {
  RecordingCanvas canvas;
  Effects::streak(3.4, 22).draw(canvas);
  Effects::vline(2.56, 47.28).draw(canvas);
  const auto strokes = canvas.calls(Op::Stroke);
  ASSERT_EQ(strokes.size(), 2u);
  const auto& streak = strokes[0].path.elements();
  ASSERT_EQ(streak.size(), 2u);
  EXPECT_NEAR(streak[0].points[0].x, -20.3, 1e-12);
  EXPECT_NEAR(streak[1].points[0].x, -1.7, 1e-12);
  EXPECT_EQ(streak[0].points[0].y, 0.0);
  EXPECT_EQ(strokes[0].stroke.width, 3.4);
  EXPECT_EQ(strokes[0].stroke.cap, draw::LineCap::Round);
  const auto& vline = strokes[1].path.elements();
  // Taking the width of 2.56 off the height of 47.28 leaves 44.72, which is 22.36 on either side
  // of the anchor.
  EXPECT_NEAR(vline[0].points[0].y, -(47.28 - 2.56) / 2, 1e-12);
  EXPECT_NEAR(vline[1].points[0].y, (47.28 - 2.56) / 2, 1e-12);
  EXPECT_EQ(vline[0].points[0].x, 0.0);
  EXPECT_EQ(strokes[1].stroke.cap, draw::LineCap::Round);
  for (const auto& call : strokes) EXPECT_EQ(call.color, (draw::Color{1, 1, 1, 1}));
}

TEST(Sprites, ShapesScaleTheUnitPathAndStrokeInScaledUnits) {
  RecordingCanvas canvas;
  // An outline width above zero strokes the path and zero fills it; finding one call of each op
  // shows that neither shape does both.
  Effects::shape(Shapes::heart(), 20, 2.4).draw(canvas);
  Effects::shape(Shapes::star(), 34, 0).draw(canvas);
  const auto strokes = canvas.calls(Op::Stroke);
  const auto fills = canvas.calls(Op::Fill);
  ASSERT_EQ(strokes.size(), 1u);
  ASSERT_EQ(fills.size(), 1u);
  // The outline is 2.4 px wide once the scale of 20 is applied.
  EXPECT_DOUBLE_EQ(strokes[0].stroke.width * strokes[0].transform.a, 2.4);
  EXPECT_EQ(strokes[0].stroke.join, draw::LineJoin::Round);
  // The recorded path is still the unit path, because the size lives in the transform alone. That
  // is why the stroke width has to be recorded as 2.4 / 20 = 0.12.
  EXPECT_EQ(strokes[0].path, Shapes::heart());
  EXPECT_EQ(fills[0].transform, draw::Affine::scaling(34, 34));
  EXPECT_EQ(fills[0].path, Shapes::star());
  // The state is given back as it was found.
  EXPECT_EQ(canvas.transform(), draw::Affine{});
}

TEST(Sprites, GradientSpritesFadeFromOpaqueWhiteAtTheAnchor) {
  RecordingCanvas canvas;
  Effects::comet(4, 150).draw(canvas);
  Effects::glow(12).draw(canvas);
  const auto clips = canvas.calls(Op::Clip);
  ASSERT_EQ(clips.size(), 1u);
  const auto bounds = clips[0].path.controlBounds();
  ASSERT_TRUE(bounds);
  // The clip path's bounds go half the thickness of 4 past both ends of the gradient, which itself
  // runs from 0 to 150.
  EXPECT_NEAR(bounds->minX(), -2, 1e-9);
  EXPECT_NEAR(bounds->maxX(), 152, 1e-9);
  EXPECT_NEAR(bounds->minY(), -2, 1e-9);
  EXPECT_NEAR(bounds->maxY(), 2, 1e-9);
  const auto linear = canvas.calls(Op::LinearGradient);
  ASSERT_EQ(linear.size(), 1u);
  EXPECT_EQ(linear[0].start, (draw::Point{0, 0}));
  EXPECT_EQ(linear[0].end, (draw::Point{150, 0}));
  const auto radial = canvas.calls(Op::RadialGradient);
  ASSERT_EQ(radial.size(), 1u);
  EXPECT_EQ(radial[0].r0, 0.0);
  EXPECT_EQ(radial[0].r1, 12.0);
  for (const auto& gradient : {linear[0].gradient, radial[0].gradient}) {
    ASSERT_EQ(gradient.stops.size(), 2u);
    EXPECT_EQ(gradient.stops[0].offset, 0.0);
    EXPECT_EQ(gradient.stops[0].color, (draw::Color{1, 1, 1, 1}));
    EXPECT_EQ(gradient.stops[1].offset, 1.0);
    // The end stop stays white and only its alpha drops to 0, so the sprite fades without
    // darkening.
    EXPECT_EQ(gradient.stops[1].color, (draw::Color{1, 1, 1, 0}));
  }
  // An unmatched save would leave the comet's clip in force for whatever is drawn next.
  EXPECT_EQ(canvas.calls(Op::Save).size(), canvas.calls(Op::Restore).size());
}

// Drawn for real, every maker's ink lies inside its box and covers the anchor's neighbourhood.
TEST(Sprites, DrawnInkStaysInsideTheBox) {
  const std::pair<const char*, Kind> kinds[] = {
      {"dot", Effects::dot(4.2)},
      {"box", Effects::box(9, 5)},
      {"streak", Effects::streak(3.4, 22)},
      {"vline", Effects::vline(3.2, 62)},
      {"star", Effects::shape(Shapes::star(), 34, 0)},
      {"heart", Effects::shape(Shapes::heart(), 36, 0)},
      {"flake", Effects::shape(Shapes::flakes()[0], 48, 2.2)},
      {"comet", Effects::comet(4, 60)},
      {"glow", Effects::glow(10)},
  };
  // The empty border gives ink that leaves the box somewhere to land; without it the bitmap's edge
  // would cut that ink off and the test could not see it.
  constexpr int MARGIN = 4;
  for (const auto& [name, kind] : kinds) {
    SCOPED_TRACE(name);
    // Boxes can have fractional sizes, so they are rounded up: the dot of radius 4.2 is 8.4 wide,
    // giving 9 + 8 = 17 pixels.
    const int w = static_cast<int>(std::ceil(kind.r - kind.l)) + 2 * MARGIN;
    const int h = static_cast<int>(std::ceil(kind.b - kind.t)) + 2 * MARGIN;
    draw::Bitmap bitmap(w, h);
    {
      // The canvas is destroyed at the end of this block, before any pixel is read.
      draw::CairoCanvas canvas(bitmap);
      // Puts the box's top left corner at (MARGIN, MARGIN). For the streak, l = -22 moves the
      // anchor to x = 26.
      canvas.translate(MARGIN - kind.l, MARGIN - kind.t);
      kind.draw(canvas);
    }
    int inked = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const auto p = bitmap.pixel(x, y);
        if (p[3] == 0) continue;
        ++inked;
        // Premultiplied white: colour equals alpha.
        EXPECT_EQ(p[0], p[3]);
        // Undoes the translation for the pixel's centre: in the streak's bitmap, column 4 maps to
        // 4.5 - 4 - 22 = -21.5.
        const double px = x + 0.5 - MARGIN + kind.l, py = y + 0.5 - MARGIN + kind.t;
        // The slack of one pixel allows for antialiasing, which also inks pixels that the edge
        // only partly covers.
        EXPECT_GE(px, kind.l - 1) << x << "," << y;
        EXPECT_LE(px, kind.r + 1) << x << "," << y;
        EXPECT_GE(py, kind.t - 1) << x << "," << y;
        EXPECT_LE(py, kind.b + 1) << x << "," << y;
      }
    }
    // Without this a sprite that draws nothing would pass every check above.
    EXPECT_GT(inked, 0);
  }
}

TEST(Shapes, StarAlternatesOuterAndInnerPointsClockwiseFromTheTop) {
  const auto& elements = Shapes::star().elements();
  ASSERT_EQ(elements.size(), 11u);
  EXPECT_NEAR(elements[0].points[0].x, 0, 1e-12);
  EXPECT_NEAR(elements[0].points[0].y, -0.5, 1e-12);
  // The second point is an inner one, to the right of the top: clockwise on screen.
  EXPECT_GT(elements[1].points[0].x, 0);
  for (std::size_t i = 0; i < 10; ++i) {
    const auto p = elements[i].points[0];
    // Even elements are the tips at radius 0.5 and odd ones the notches at 0.21; the eleventh
    // element only closes the path.
    EXPECT_NEAR(std::hypot(p.x, p.y), i % 2 == 0 ? 0.5 : 0.21, 1e-12) << i;
  }
  EXPECT_EQ(elements[10].verb, draw::Path::Verb::Close);
}

TEST(Shapes, FlakesHaveSixArmsOfTheirSegments) {
  // Segments per arm: flake 0 an arm and three pairs; flake 1 spoke, hexagon side, arm and a V;
  // flake 2 an arm and a V; flake 3 an arm and a V, plus a closed diamond.
  const std::size_t segments[] = {7, 5, 3, 3};
  for (std::size_t f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    const auto& elements = Shapes::flakes()[f].elements();
    const std::size_t diamond = f == 3 ? 5 : 0;  // move, three lines, close
    // Each segment is a move and a line. Flake 0 has 6 × (2 × 7) = 84 elements, flake 3 has 6 × (2
    // × 3 + 5) = 66.
    EXPECT_EQ(elements.size(), 6 * (2 * segments[f] + diamond));
    const auto bounds = Shapes::flakes()[f].controlBounds();
    ASSERT_TRUE(bounds);
    EXPECT_LE(bounds->maxX(), 0.5);
    EXPECT_GE(bounds->minX(), -0.5);
  }
  // Flake 0's first arm runs along +x to 0.48; the next starts 60 degrees on.
  const auto& zero = Shapes::flakes()[0].elements();
  EXPECT_NEAR(zero[1].points[0].x, 0.48, 1e-12);
  EXPECT_NEAR(zero[1].points[0].y, 0, 1e-12);
  // The first arm takes elements 0 to 13, so 14 is the second arm's move and 15 the end of its
  // first line, at 0.48 times the cosine and sine of 60 degrees.
  EXPECT_NEAR(zero[15].points[0].x, 0.24, 1e-12);
  EXPECT_NEAR(zero[15].points[0].y, 0.48 * std::sqrt(3) / 2, 1e-12);
}

}  // namespace
}  // namespace marquo
