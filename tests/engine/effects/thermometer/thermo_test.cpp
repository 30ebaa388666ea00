#include "engine/effects/thermometer/thermo.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "engine/effects/thermometer/thermo_tables.h"
#include "platform/draw/cairo_canvas.h"
#include "platform/draw/recording_canvas.h"
#include "tests/engine/effects/png_file.h"

namespace marquo {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TempReading reading(double c, bool fahrenheit = false) {
  TempReading r(c);
  r.fahrenheit = fahrenheit;
  return r;
}

TEST(Thermo, NumberReadsTheRoundedValueInTheReadingsUnit) {
  struct Case {
    double c;
    bool fahrenheit;
    const char* text;
  };
  const Case cases[] = {
      {21.5, false, "22°"},
      {-3.4, false, "−3°"},
      {0, true, "32°"},
      {-0.4, false, "0°"},
      {-0.6, false, "−1°"},
      {50, false, "50°"},
      {2.5, false, "3°"},
      {-2.5, false, "−3°"},
      {-40, true, "−40°"},
      {19.9, false, "20°"},
      {-20, true, "−4°"},
      // A broken feed: pinned before rounding, so the text stays three digits at most.
      {NaN, false, "0°"},
      {INF, false, "500°"},
      {-INF, false, "−500°"},
      {1e300, true, "932°"},
      {-1e300, true, "−868°"},
      {1e19, false, "500°"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(Thermo::number(reading(0, c.fahrenheit), c.c), c.text);
  }
}

TEST(Thermo, ToneHoldsEachStopAndBlendsInTheMiddleOfItsBand) {
  using Thermo::TONES;
  const auto near = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
  };
  near(Thermo::toneAt(20), TONES[8]);
  near(Thermo::toneAt(21.9), TONES[8]);  // the first 38 % of the band holds the lower stop
  near(Thermo::toneAt(23.1), TONES[9]);  // the last 38 % the upper one
  near(Thermo::toneAt(-35), TONES[0]);
  near(Thermo::toneAt(50), TONES[12]);
  near(Thermo::toneAt(1e300), TONES[12]);
  near(Thermo::toneAt(NaN), TONES[4]);
  const double s = 0.48 / 0.24 - 0.38 / 0.24;  // toneAt(22.4): x - i = 0.48
  const double eased = s * s * (3 - 2 * s);
  EXPECT_NEAR(eased, 0.376, 0.001);
  const std::array<double, 3> tone = Thermo::toneAt(22.4);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(tone[i], TONES[8][i] + (TONES[9][i] - TONES[8][i]) * eased, 1e-9);
}

TEST(Thermo, SpriteBoxKeyAndSigmaPerPlace) {
  const double W = 1440, H = 900, d = 10, sigma = 5, px = 2;
  struct Case {
    int place;
    draw::Rect box;
  };
  // m = 63, 0.276 H = 248.4, unit 10.
  const Case cases[] = {
      {0, {29, 255.8, 492, 358.4}},
      {1, {919, -7, 492, 358.4}},  // the glass cap reaches above the canvas
      {2, {29, 518.6, 492, 358.4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    const TextSprite s = Thermo::sprite(reading(19.9), 0, c.place, W, H, d, sigma, px);
    EXPECT_NEAR(s.box.x, c.box.x, 1e-9);
    EXPECT_NEAR(s.box.y, c.box.y, 1e-9);
    EXPECT_NEAR(s.box.width, c.box.width, 1e-9);
    EXPECT_NEAR(s.box.height, c.box.height, 1e-9);
    EXPECT_NEAR(s.sigma, 0.85 * (0.025 * 100 / 0.7), 1e-12);
    EXPECT_EQ(s.opacityAt(1234), 1.0);
    EXPECT_EQ(s.key, "thermo|" + std::to_string(c.place) + "|20.0|false|1440.0x900.0");
  }
  EXPECT_EQ(Thermo::sprite(reading(21.3, true), 0, 0, 1280.5, 800, d, 1, px).key,
            "thermo|0|21.25|true|1280.5x800.0");
  EXPECT_NEAR(Thermo::sprite(reading(0), 0, 0, W, H, d, 1, px).sigma, 0.85, 1e-12);  // the cap wins
  EXPECT_EQ(Thermo::sprite(reading(NaN), 0, 0, W, H, d, 1, px).key, "thermo|0|0.0|false|1440.0x900.0");
}

TEST(Thermo, AnEasedChangeRedrawsOncePerQuarterDegree) {
  TempReading r(20);
  r.from = 10;
  r.at = 0;
  int changes = 0;
  std::string last = Thermo::sprite(r, 0, 0, 1440, 900, 10, 5, 2).key;
  for (int frame = 1; frame <= 9 * 60; ++frame) {
    const std::string key = Thermo::sprite(r, frame / 60.0, 0, 1440, 900, 10, 5, 2).key;
    if (key != last) ++changes;
    last = key;
  }
  EXPECT_EQ(changes, 40);
  EXPECT_EQ(last, "thermo|0|20.0|false|1440.0x900.0");
}

// Every stroke of the digits, with half its line width, as one box.
draw::Rect inkOfStrokes(const draw::RecordingCanvas& canvas) {
  std::optional<draw::Rect> ink;
  for (const draw::RecordingCanvas::Call& call : canvas.calls(draw::RecordingCanvas::Op::Stroke)) {
    const double half = call.stroke.width / 2;
    const draw::Rect r = call.path.controlBounds()->insetBy(-half, -half);
    ink = ink ? ink->united(r) : r;
  }
  return *ink;
}

TEST(Thermo, DigitsStayInsideTheBoxForAnyReading) {
  for (const int place : {0, 1, 2}) {
    for (const double c : {-999.0, -1e300, 1e300, INF, -INF, -45.0, 123.0}) {
      for (const bool fahrenheit : {false, true}) {
        SCOPED_TRACE(std::to_string(place) + " " + std::to_string(c) + (fahrenheit ? " F" : " C"));
        const TextSprite s = Thermo::sprite(reading(c, fahrenheit), 0, place, 1440, 900, 10, 5, 2);
        draw::RecordingCanvas canvas;
        s.draw(canvas);
        const draw::Rect ink = inkOfStrokes(canvas);
        EXPECT_GE(ink.minX(), s.box.minX());
        EXPECT_LE(ink.maxX(), s.box.maxX());
        EXPECT_GE(ink.minY(), s.box.minY());
        EXPECT_LE(ink.maxY(), s.box.maxY());
      }
    }
  }
}

TEST(Thermo, DigitsSitBesideTheTubeOnTheSideOfThePlace) {
  const double u = 10;
  for (const int place : {0, 1}) {
    SCOPED_TRACE(place);
    const TextSprite s = Thermo::sprite(reading(7), 0, place, 1440, 900, u, 5, 2);
    draw::RecordingCanvas canvas;
    s.draw(canvas);
    // The last five strokes are the digits "7°": the digit's one path and the degree ring.
    const std::vector<draw::RecordingCanvas::Call> strokes = canvas.calls(draw::RecordingCanvas::Op::Stroke);
    ASSERT_EQ(strokes.size(), 5u + 2u);
    const double cx = place == 0 ? 63 + 3.6 * u : 1440 - 63 - 3.6 * u;
    const draw::Rect digit = *strokes[5].path.controlBounds();
    const draw::Rect degree = *strokes[6].path.controlBounds();
    if (place == 0) {
      EXPECT_NEAR(digit.minX(), cx + 8.2 * u + 0.9 * u, 1e-9);  // pen + 0.9u
    } else {
      // Right to left: the characters end 8.2u left of the axis; the ring's box starts 0.54u
      // into its 4.58u cell.
      EXPECT_NEAR(degree.minX(), cx - 8.2 * u - 4.58 * u + 0.54 * u, 1e-9);
      EXPECT_LT(digit.maxX(), degree.minX());
    }
    EXPECT_NEAR(degree.width, 3.5 * u, 1e-9);
  }
}

TEST(Thermo, DrawnSpriteHasGlassRimMercuryAndDigits) {
  const double u = 6, px = 2, W = 800, H = 500;
  const TempReading r = reading(-15);
  const TextSprite s = Thermo::sprite(r, 0, 0, W, H, u, 5, px);
  draw::Bitmap tile(static_cast<int>(std::ceil(s.box.width * px)),
                    static_cast<int>(std::ceil(s.box.height * px)));
  {
    draw::CairoCanvas canvas(tile);
    canvas.scale(px, px);
    canvas.translate(-s.box.x, -s.box.y);
    s.draw(canvas);
  }
  writePng(tile, std::filesystem::path(MARQUO_BINARY_DIR) / "thermo_sprite.png");

  const double m = 0.07 * H, cx = m + 3.6 * u, top = (H - 0.276 * H) / 2, bottom = (H + 0.276 * H) / 2;
  const auto at = [&](double x, double y) {
    return tile.pixel(static_cast<int>((x - s.box.x) * px), static_cast<int>((y - s.box.y) * px));
  };
  const std::array<double, 3> tone = Thermo::toneAt(-15);
  // The bulb is filled with the tone, opaque.
  const draw::Bitmap::Pixel bulb = at(cx + 1.5 * u, bottom - 2.9 * u);
  EXPECT_EQ(bulb[3], 255);
  EXPECT_NEAR(bulb[0], tone[0] * 255, 3);
  EXPECT_NEAR(bulb[2], tone[2] * 255, 3);
  // High up the tube (far above the mercury at -15 C): the rim keeps the glass's alpha on
  // both sides, and the erased inside is clear.
  const double y = top + 4 * u;
  EXPECT_NEAR(at(cx - 1.7 * u, y)[3], 0.34 * 255, 4);
  EXPECT_NEAR(at(cx + 1.7 * u, y)[3], 0.34 * 255, 4);
  EXPECT_LT(at(cx, y)[3], 4);
  // Where the tube meets the bulb, the rim is drawn once: the union, not two overlapping fills.
  // Both points lie in the mercury's glow; the one by the bulb gets a little more of its
  // shadow (about 17 levels), while glass filled twice there would add about 50.
  const double bulbY = bottom - 2.9 * u;
  const int overlap = at(cx - 1.7 * u, bulbY - 2.85 * u)[3], tube = at(cx - 1.7 * u, bulbY - 4.5 * u)[3];
  EXPECT_GE(overlap, tube);
  EXPECT_LT(overlap, tube + 32);
  // The mercury top is at -15 C on the scale; the digits "−15°" sit right of the tube there.
  const double base = bottom - 6.6 * u, columnTop = top + u;
  const double mercuryTop = base - (5.0 / 60) * (base - columnTop);
  const draw::Bitmap::Pixel minus = at(cx + 8.2 * u + 2 * u, mercuryTop);
  EXPECT_EQ(minus[3], 255);
  EXPECT_NEAR(minus[0], (tone[0] + (1 - tone[0]) * 0.45) * 255, 3);
  // Nothing outside the glow on the far side of the tube.
  EXPECT_LE(at(cx - 6.5 * u, top + 10 * u)[3], 1);
}

}  // namespace
}  // namespace marquo
