// The thermometer's vector drawing: glass, ticks, glow, mercury, highlight and digits.
#include <algorithm>
#include <string_view>

#include "engine/effects/thermometer/thermo.h"
#include "engine/effects/thermometer/thermo_tables.h"

namespace marquo::Thermo {
namespace {

using draw::Color;
using draw::Path;
using draw::Point;
using draw::Rect;

constexpr std::string_view MINUS = "\u2212";
constexpr std::string_view DEGREE = "\u00B0";

// Share of the scale for a temperature: 0 at -20 C, 1 from 40 C up.
double scaleShare(double v) {
  // A value outside the scale rests at its nearer end; 22 C gives 42 / 60 = 0.7.
  return (std::clamp(v, -20.0, 40.0) + 20) / 60;
}

Path circle(Point centre, double radius) {
  Path p;
  p.addEllipse({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
  return p;
}

// A tube and a bulb in one path: both wind the same way, so the fill covers their union once
// and the overlap is not drawn twice.
Path tubeAndBulb(const Rect& tube, double corner, Point bulb, double radius) {
  Path p;
  p.addRoundedRect(tube, corner, corner);
  p.addPath(circle(bulb, radius));
  return p;
}

Color rgba(const std::array<double, 3>& rgb, double alpha) {
  return {rgb[0], rgb[1], rgb[2], alpha};
}

// One character of the digits: what it strokes and how far the pen moves.
struct Glyph {
  enum class Shape { Digit, Minus, Degree } shape = Shape::Digit;
  int digit = 0;
  double advance = 0;
};

// Splits UTF-8 text into characters with their pen moves. The minus and the degree sign take
// several bytes each, so they are matched as whole prefixes and skipped by their full length
// before a single byte is tested for a digit.
std::vector<Glyph> glyphs(std::string_view text, double u) {
  std::vector<Glyph> out;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(MINUS)) {
      out.push_back({Glyph::Shape::Minus, 0, 4 * u});
      i += MINUS.size();
    } else if (text.substr(i).starts_with(DEGREE)) {
      out.push_back({Glyph::Shape::Degree, 0, 4.58 * u});
      i += DEGREE.size();
    } else {
      if (text[i] >= '0' && text[i] <= '9') out.push_back({Glyph::Shape::Digit, text[i] - '0', 5.6 * u});
      ++i;  // anything else is not drawn
    }
  }
  return out;
}

// Strokes the text centred vertically on the mercury top, so the digits travel with the level. The
// pen marks the left edge of the next character on either side of the tube.
void drawDigits(draw::Canvas& ctx, std::string_view text, double cx, double side, double mercuryTop, double u,
                const Color& color) {
  const std::vector<Glyph> chars = glyphs(text, u);
  const double gap = 1.9 * u;
  double pen = cx + 8.2 * u * side;
  // Text on the left still reads left to right, so the pen starts a whole text width back and the
  // last character ends 8.2u from the axis. For 22° that width is 5.6 + 5.6 + 4.58 plus two gaps
  // of 1.9, or 19.58u.
  if (side < 0) {
    double total = 0;
    for (const Glyph& g : chars) total += g.advance;
    // For empty text the unsigned size() - 1 would wrap to a huge number.
    if (!chars.empty()) total += gap * static_cast<double>(chars.size() - 1);
    pen -= total;
  }
  const draw::StrokeStyle segment{1.8 * u, draw::LineCap::Round, draw::LineJoin::Round, 10};
  for (const Glyph& g : chars) {
    // The ends are inset by half the 1.8u stroke, so the round caps stop exactly at the edges of
    // the advance.
    const double x0 = pen + 0.9 * u, x1 = pen + g.advance - 0.9 * u;
    const double yT = mercuryTop - 4.1 * u, yM = mercuryTop, yB = mercuryTop + 4.1 * u;
    Path p;
    auto line = [&p](Point a, Point b) {
      p.moveTo(a);
      p.lineTo(b);
    };
    switch (g.shape) {
      case Glyph::Shape::Digit:
        for (const char s : SEGS[static_cast<size_t>(g.digit)]) {
          switch (s) {
            case 'a':
              line({x0, yT}, {x1, yT});
              break;
            case 'b':
              line({x1, yT}, {x1, yM});
              break;
            case 'c':
              line({x1, yM}, {x1, yB});
              break;
            case 'd':
              line({x0, yB}, {x1, yB});
              break;
            case 'e':
              line({x0, yM}, {x0, yB});
              break;
            case 'f':
              line({x0, yT}, {x0, yM});
              break;
            default:
              line({x0, yM}, {x1, yM});
              break;  // g
          }
        }
        ctx.stroke(p, color, segment);
        break;
      case Glyph::Shape::Minus:
        line({x0, yM}, {x1, yM});
        ctx.stroke(p, color, segment);
        break;
      case Glyph::Shape::Degree:
        // A ring 3.5u across with a 1.08u stroke fills the 4.58u advance, and its outer top, 5u
        // above the mercury top, is level with that of the digits.
        p.addEllipse({pen + 0.54 * u, mercuryTop - 4.46 * u, 3.5 * u, 3.5 * u});
        ctx.stroke(p, color, {1.08 * u, draw::LineCap::Round, draw::LineJoin::Round, 10});
        break;
    }
    pen += g.advance + gap;
  }
}

}  // namespace

// Paints from back to front. The glass has to come first, because hollowing it out would also
// erase any mercury already drawn inside.
void draw(draw::Canvas& ctx, double c, const std::string& text, const Box& box, double u, double scale) {
  const double cx = box.cx, top = box.top, bottom = box.bottom, side = box.side;
  const Point bulb{cx, bottom - 2.9 * u};
  const double columnTop = top + u;
  // The glass bulb's top lies 6.5u above `bottom`, so even the lowest level stands just clear of
  // it.
  const double columnBase = bottom - 6.6 * u;
  const double shown = pinned(c);
  // y grows downwards, so a larger share is subtracted from the base. The result is the centre of
  // the column's rounded cap, which rises 1.1u higher.
  const double mercuryTop = columnBase - scaleShare(shown) * (columnBase - columnTop);
  const std::array<double, 3> tone = toneAt(shown);

  // Glass: the outer tube and bulb, then the inner shape erased, leaving a rim 0.6u thick.
  ctx.save();
  ctx.fill(tubeAndBulb({cx - 2 * u, top - 0.4 * u, 4 * u, bulb.y - top + 0.4 * u}, 2 * u, bulb, 3.6 * u),
           Color{1, 1, 1, 0.34});
  ctx.setBlend(draw::Blend::Clear);
  ctx.fill(
      tubeAndBulb({cx - 1.4 * u, top + 0.2 * u, 2.8 * u, bulb.y - top - 0.2 * u}, 1.4 * u, bulb, 3.0 * u),
      Color{0, 0, 0, 1});
  ctx.restore();

  // Scale ticks, the 0 C tick longer and brighter.
  for (const double value : {-10.0, 0.0, 10.0, 20.0, 30.0}) {
    const bool zero = value == 0;
    // The same mapping as for the mercury top, so the level meets each tick at that tick's
    // temperature; 0 C sits a third of the way up.
    const double y = columnBase - scaleShare(value) * (columnBase - columnTop);
    const double x = cx + 3.1 * u * side;
    Path tick;
    tick.moveTo({x, y});
    tick.lineTo({x + (zero ? 2.2 : 1.3) * u * side, y});
    ctx.stroke(tick, Color{1, 1, 1, zero ? 0.7 : 0.45},
               {0.5 * u, draw::LineCap::Round, draw::LineJoin::Round, 10});
  }

  // The glow around the mercury.
  ctx.save();
  // The surrounding save and restore keep this shadow from carrying over to later fills.
  ctx.setShadow({{0, 0}, 2.2 * u * scale, rgba(tone, 0.22)});
  Path glow;
  glow.addRoundedRect({cx - 3.4 * u, mercuryTop - 3.4 * u, 6.8 * u, bulb.y - mercuryTop + 6.8 * u}, 3.4 * u,
                      3.4 * u);
  ctx.fill(glow, rgba(tone, 0.13));
  ctx.restore();

  // The mercury: column and bulb as one shape.
  ctx.save();
  ctx.setShadow({{0, 0}, 2.6 * u * scale, rgba(tone, 0.85)});
  // The column runs down to the bulb's centre, so the two shapes overlap and leave no gap where
  // they join.
  ctx.fill(tubeAndBulb({cx - 1.1 * u, mercuryTop - 1.1 * u, 2.2 * u, bulb.y - mercuryTop + 1.1 * u}, 1.1 * u,
                       bulb, 2.7 * u),
           rgba(tone, 1));
  ctx.restore();

  ctx.fill(circle({bulb.x - 0.75 * u, bulb.y - 0.75 * u}, 0.45 * u), Color{1, 1, 1, 0.55});

  // Each channel moves 45% of the way to white, which keeps the digits in the mercury's hue but
  // lighter: 0.3 becomes 0.615.
  const std::array<double, 3> bright{tone[0] + (1 - tone[0]) * 0.45, tone[1] + (1 - tone[1]) * 0.45,
                                     tone[2] + (1 - tone[2]) * 0.45};
  drawDigits(ctx, text, cx, side, mercuryTop, u, rgba(bright, 1));
}

}  // namespace marquo::Thermo
