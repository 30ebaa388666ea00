/*
 * Shapes the clock's text once, turns it into placed slots, and draws whichever glyph each slot
 * picks for a given time. `lineGlyphs` must run first, because `lineLayout` measures its glyphs to
 * set widths and baselines. The slots carry their own glyph lists, so `drawSlots` and `slotKey`
 * need just the slots and a time, and both ask the same picks, which ties a key to its image. The
 * battery goes its own way: `lineLayout` reserves its width in the date row and hands its glyph on
 * for `batteryMark`. `clockEm` stands apart and measures a pen's digits.
 */
#include "engine/text/clock_line.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/text/clock_picks.h"
#include "engine/text/layout_draw.h"

namespace marquo::Layout {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// One shaped text at max(1, size).
Glyph shaped(const Resources& resources, const std::string& text, const std::string& color, const Pen& pen,
             double size, Setting setting) {
  return glyphOf(resources, text, color, pen, std::max(1.0, size), setting);
}

std::vector<Glyph> digits(const Resources& resources, const std::string& color, const Pen& pen, double size,
                          Setting setting) {
  std::vector<Glyph> list;
  list.reserve(DIGIT_CHARS().size());
  for (const auto& digit : DIGIT_CHARS()) list.push_back(shaped(resources, digit, color, pen, size, setting));
  return list;
}

double widest(const std::vector<Glyph>& glyphs) {
  double w = 0;
  for (const auto& g : glyphs) w = std::max(w, g.para->w());
  return w;
}

// The hour digits a layout can place: at most the last two, each 0 … 9 (any other number is
// read as 0), so that no digit ever indexes outside the ten hour glyphs.
std::vector<int> placeableHour(const std::vector<int>& given) {
  const std::size_t first = given.size() > 2 ? given.size() - 2 : 0;
  std::vector<int> out;
  for (std::size_t i = first; i < given.size(); ++i)
    out.push_back(given[i] >= 0 && given[i] <= 9 ? given[i] : 0);
  return out;
}

}  // namespace

LineGlyphs lineGlyphs(const Resources& resources, const std::string& color, const Pen& bold, const Pen& thin,
                      double size, const std::optional<std::string>& date, const Shape& shape,
                      const std::optional<BatShow>& bat) {
  const Face boldFace = bold.face();
  const Face thinFace = thin.face();
  LineGlyphs g{.big = {},
               .hour = {},
               .sec = {},
               .colon = {},
               .lift = 0,
               .am = {},
               .pm = {},
               .date = {},
               .cw = 0,
               .sw = 0,
               .secL = 0,
               .apX = 0,
               .apY = 0,
               .size = size,
               .ssize = 0,
               .dsize = 0,
               .bold = bold,
               .thin = thin,
               .shape = shape,
               .bat = {}};

  g.big = digits(resources, color, bold, size, Setting::InCell);
  g.ssize = 0.45 * size;
  g.sec = digits(resources, color, bold, g.ssize, Setting::InCell);

  // The am/pm mark is sized so that the ink of "pm" is as wide as one seconds cell plus the
  // ink of the seconds "0".
  Glyph pm0 = shaped(resources, "pm", color, bold, g.ssize, Setting::Running);
  double sw0 = widest(g.sec);
  // q is the mark's size relative to the seconds size. With a "0" ink of 20, a seconds cell of 25
  // and a "pm" ink of 60 it is 45 / 60 = 0.75.
  double q = (g.sec[0].para->ink().width + sw0) / pm0.para->ink().width;
  if (shape.ampm) {
    // Seconds, the mark and a gap of 0.04 × size must fit the main digits' ink height.
    double inkL = boldFace.inkLatin;
    // At size 100 with inkLatin 0.36, ssize 45, a "pm" ink height of 60 and q 0.75, k is (72 − 4)
    // / (32.4 + 45), about 0.88, so the seconds shrink to about 39.5. A k of 1 or more changes
    // nothing. q stays as it is, so the mark shrinks along with the seconds.
    double k = (2 * inkL * size - 0.04 * size) / (2 * inkL * g.ssize + pm0.para->ink().height * q);
    if (k < 1) {
      g.ssize *= k;
      g.sec = digits(resources, color, bold, g.ssize, Setting::InCell);
    }
  }

  // With `one` set, the hour digits are shaped in the running setting and the colon offsets below
  // stay 0; otherwise the hours reuse the cell digits and the offsets even out the gaps.
  g.hour = boldFace.one ? digits(resources, color, bold, size, Setting::Running) : g.big;
  g.cw = widest(g.big);

  Glyph colon = shaped(resources, ":", color, bold, size, Setting::Running);
  auto [cmin, cmax] = colon.para->sides();
  g.dsize = size / shape.ratio;
  g.colon.reserve(60);
  // Entry i must decode the way `colonPick` encodes it: at 12:34 the pick is 2 × 6 + 3 = 15, and
  // here 15 / 6 = 2 and 15 % 6 = 3.
  for (int i = 0; i < 60; ++i) {
    int h = i / 6;
    int m = i % 6;
    double dx = 0;
    if (!boldFace.one) {
      // Shift the colon so that the ink gaps on both sides of it are equal: after the hour
      // units digit's ink and before the ink of the minute tens digit centred in its cell.
      auto [hmin, hmax] = g.hour[static_cast<std::size_t>(h)].para->sides();
      auto [bmin, bmax] = g.big[static_cast<std::size_t>(m)].para->sides();
      (void)hmin;
      (void)bmax;
      double hourTrail = g.hour[static_cast<std::size_t>(h)].para->w() - hmax;
      double colonLead = cmin;
      double colonTrail = colon.para->w() - cmax;
      double minuteLead = (g.cw - g.big[static_cast<std::size_t>(m)].para->w()) / 2 + bmin;
      // Moving the colon by dx widens the left gap and narrows the right one by the same amount,
      // so half their difference balances them. With hourTrail 3, colonLead 5, colonTrail 5 and
      // minuteLead 9, dx is (14 − 8) / 2 = 3 and both gaps become 11.
      dx = ((minuteLead + colonTrail) - (hourTrail + colonLead)) / 2;
    }
    g.colon.push_back(Glyph{colon.para, dx});
  }

  g.sw = widest(g.sec);
  g.am = shaped(resources, "am", color, bold, q * g.ssize, Setting::Running);
  g.pm = shaped(resources, "pm", color, bold, q * g.ssize, Setting::Running);

  if (bat && date && shape.date) {
    Glyph space2 = shaped(resources, "x x", color, thin, g.dsize, Setting::Running);
    Glyph space1 = shaped(resources, "xx", color, thin, g.dsize, Setting::Running);
    Glyph stem = shaped(resources, "I", color, thin, g.dsize, Setting::Running);
    g.bat = BatGlyph{.show = *bat,
                     .num = shaped(resources, bat->text, bat->color, thin, g.dsize, Setting::Running),
                     .cap = 2 * thinFace.inkLatin * g.dsize,
                     .em = g.dsize,
                     .space = space2.para->w() - space1.para->w(),
                     .stem = stem.para->ink().width};
  }
  if (date && shape.date) g.date.push_back(shaped(resources, *date, color, thin, g.dsize, Setting::Running));

  g.lift = boldFace.colon * 0.9 * size;
  // The "0" serves as the model digit: in a cell of 25 with an advance of 21 and ink starting at
  // 1.5, secL is 2 + 1.5 = 3.5.
  g.secL = (g.sw - g.sec[0].para->w()) / 2 + g.sec[0].para->ink().minX();
  g.apX = g.pm.para->ink().minX();
  g.apY = g.pm.para->ink().minY();
  return g;
}

LineLayout lineLayout(const LineGlyphs& g, const std::vector<int>& hourDigits, bool h24, double pitch,
                      int align) {
  const std::vector<int> hour = placeableHour(hourDigits);
  const Face boldFace = g.bold.face();
  const Face thinFace = g.thin.face();
  LineLayout out;

  // Widths.
  double hourW = 0;
  for (int d : hour) hourW += g.hour[static_cast<std::size_t>(d)].para->w();
  // Shifting the mark by this much puts the left ink edge of "pm" on that of the seconds "0",
  // because the apX inside the glyph cancels out.
  double secOff = g.secL - g.apX;
  double stackW = g.shape.ampm ? std::max(2 * g.sw, std::max(g.am.para->w(), g.pm.para->w()) + secOff)
                               : std::max(0.0, 2 * g.sw);
  double timeW = g.shape.time ? hourW + g.colon[0].para->w() + 2 * g.cw + 0.08 * g.size + stackW : 0;
  double dateW = widest(g.date);
  // The 2.02 caps are the body (1.9) and the nub (0.12) that `batteryMark` draws, and 0.15 em is
  // its gap before the number. The two places must change together, or the row is aligned by a
  // wrong width.
  double row2W =
      g.bat ? dateW + g.bat->space + 2.02 * g.bat->cap + 0.15 * g.bat->em + g.bat->num.para->w() : dateW;
  out.w = std::max(timeW, row2W);

  // Vertical placement: the date row's baseline lies one dot pitch plus half its cap height
  // above the top of the main digits' ink, or on the main baseline without a time row.
  double base = g.big[0].para->base();
  double bigInkH = 2 * boldFace.inkLatin * g.size;
  double dateInkH = 2 * thinFace.inkLatin * g.dsize;
  double bigTop = base - bigInkH;
  double dateBase = g.shape.time ? bigTop - pitch - 0.5 * dateInkH : base;
  bool hasDate = !g.date.empty();
  // Slots store line box tops, so a baseline becomes a top by subtracting the paragraph's base,
  // which `drawSlots` adds back.
  double dateY = hasDate ? dateBase - g.date[0].para->base() : 0;
  double dateH = hasDate ? g.date[0].para->h() : 0;
  double secY = base - g.sec[0].para->base();
  double apTop = bigTop - g.apY;

  // Slots.
  double a = align + 1;
  double stackLeft = (out.w - timeW) / 2 * a - 2 * g.sw;
  double stackTop = g.shape.ampm ? std::min(secY, apTop) : secY;
  double stackBottom = secY + g.sec[0].para->h();
  double timeBottom = -INF;
  if (g.shape.time) {
    // For left, centre and right a is 0, 1 and 2: with 20 points to spare the row starts at 0, 10
    // or 20.
    double x = (out.w - timeW) / 2 * a;
    for (std::size_t i = 0; i < hour.size(); ++i) {
      // The cell width and the number of hour slots come from the digits passed in. A different
      // digit picked later is merely centred in this width, so the spacing fits just the hour the
      // layout was made for.
      double width = g.hour[static_cast<std::size_t>(hour[i])].para->w();
      bool tens = hour.size() == 2 && i == 0;
      out.time.push_back(
          Slot{g.hour, width, x, 0,
               tens ? std::function<int(double)>([h24](double t) { return hourTensPick(t, h24); })
                    : std::function<int(double)>([h24](double t) { return hourUnitsPick(t, h24); })});
      x += width;
    }
    out.time.push_back(Slot{g.colon, 0, x, -g.lift, [h24](double t) { return colonPick(t, h24); }});
    x += g.colon[0].para->w();
    out.time.push_back(Slot{g.big, g.cw, x, 0, minuteTensPick});
    x += g.cw;
    out.time.push_back(Slot{g.big, g.cw, x, 0, minuteUnitsPick});
    x += g.cw + 0.08 * g.size;
    stackLeft = x;
    out.stack.push_back(Slot{g.sec, g.sw, stackLeft, secY, secondsTensPick});
    out.stack.push_back(Slot{g.sec, g.sw, stackLeft + g.sw, secY, secondsUnitsPick});
    if (g.shape.ampm) {
      out.stack.push_back(Slot{{g.am, g.pm}, 0, stackLeft + secOff, apTop, ampmPick});
    }
    timeBottom = std::max(g.big[0].para->h(), stackBottom);
  }

  double dateX = (out.w - row2W) / 2 * a;
  if (hasDate) out.date.push_back(Slot{g.date, 0, dateX, dateY, [](double) { return 0; }});
  if (g.bat) out.bat = LineBattery{*g.bat, dateX + dateW, dateBase};

  double inkTop = hasDate ? dateBase - dateInkH : bigTop;
  double bottom = std::max(timeBottom, hasDate ? dateY + dateH : -INF);
  // Absent rows enter as infinity so that they drop out of the minimum and maximum. The 0 is the
  // top of the main digits' line box, the origin of y.
  out.top = std::min(hasDate ? dateY : INF, g.shape.time ? std::min(stackTop, 0.0) : INF);
  if (!std::isfinite(out.top)) out.top = 0;
  if (!std::isfinite(bottom)) bottom = out.top;
  out.h = bottom - out.top;
  out.cy = (base + inkTop) / 2;
  out.cx = out.w / 2;
  out.span = base - inkTop;
  out.stackBox = draw::Rect{stackLeft, stackTop, stackW, stackBottom - stackTop};
  out.dateBox = draw::Rect{dateX, dateY, row2W, dateH};
  return out;
}

void drawSlots(const std::vector<Slot>& slots, double t, draw::Canvas& canvas) {
  for (const auto& slot : slots) {
    int i = slot.pick(t);
    if (i < 0 || static_cast<std::size_t>(i) >= slot.glyphs.size()) continue;
    const Glyph& g = slot.glyphs[static_cast<std::size_t>(i)];
    double x = slot.x;
    if (slot.cell > 0) x += (slot.cell - g.para->w()) / 2;
    drawLine(canvas, *g.para, x + g.dx, slot.y + g.para->base());
  }
}

std::string slotKey(const std::vector<Slot>& slots, double t) {
  // At 12:34 the time row gives "1,2,15,3,4". The key names picks and not glyphs, so it tells
  // moments of one layout apart, not one layout from another.
  std::string key;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i > 0) key += ',';
    key += std::to_string(slots[i].pick(t));
  }
  return key;
}

void batteryMark(const BatGlyph& g, double x, double base, draw::Canvas& canvas) {
  const double cap = g.cap;
  // The outline follows the stem of "I" but is held between 0.08 and 0.2 of the cap height, so
  // between 1.6 and 4 at cap 20.
  const double lw = std::min(std::max(g.stem, 0.08 * cap), 0.2 * cap);
  const double inset = 0.1 * cap + lw;
  const draw::Color color = colorOf(g.show.color);
  const double bodyX = x + g.space;
  const double bodyTop = base - cap;
  const double bodyW = 1.9 * cap;

  canvas.save();
  // The layer confines the Clear blend used below, which would otherwise also erase what the
  // canvas already holds under the mark.
  canvas.beginLayer();
  draw::Path outline;
  outline.addRoundedRect({bodyX + lw / 2, bodyTop + lw / 2, bodyW - lw, cap - lw},
                         std::max(0.25 * cap - lw / 2, 0.0), std::max(0.25 * cap - lw / 2, 0.0));
  canvas.stroke(outline, color, draw::StrokeStyle{.width = lw});

  const double fmax = bodyW - 2 * inset;
  // At cap 20 and lw 2 the inset is 4 and the fill can be 38 − 8 = 30 wide, so level 0.5 gives 15.
  // A level of 1 or more fills it and a negative one gives 0.
  const double f = std::max(0.0, g.show.level < 1 ? g.show.level * fmax : fmax);
  canvas.fillRect({bodyX + inset, bodyTop + inset, f, cap - 2 * inset}, color);

  if (g.show.charging) {
    // A bolt 34 units tall over the body's inner height, centred on the level area, with a
    // clear margin cut into the level fill around it.
    const double u = (cap - 2 * lw) / 34;
    const double xs = 1.3 * u;
    const double bx = bodyX + inset + fmax / 2 - 11 * xs;
    const double by = bodyTop + lw;
    const draw::Point points[] = {{13, 0}, {1, 19}, {10, 19}, {8, 34}, {21, 13}, {12, 13}};
    draw::Path bolt;
    for (std::size_t i = 0; i < std::size(points); ++i) {
      draw::Point p{bx + points[i].x * xs, by + points[i].y * u};
      if (i == 0) {
        bolt.moveTo(p);
      } else {
        bolt.lineTo(p);
      }
    }
    bolt.close();
    canvas.save();
    draw::Path inner;
    const double innerR = std::max(0.25 * cap - lw, 0.0);
    inner.addRoundedRect({bodyX + lw, bodyTop + lw, bodyW - 2 * lw, cap - 2 * lw}, innerR, innerR);
    canvas.clip(inner);
    canvas.setBlend(draw::Blend::Clear);
    // Cutting comes before filling: half of this stroke's width falls inside the bolt and would
    // eat its edge if it were drawn afterwards.
    canvas.stroke(bolt, color, draw::StrokeStyle{.width = 0.22 * cap, .join = draw::LineJoin::Round});
    canvas.setBlend(draw::Blend::Normal);
    canvas.fill(bolt, color);
    canvas.restore();
  }
  canvas.endLayer();

  draw::Path nub;
  nub.addRoundedRect({bodyX + bodyW, bodyTop + 0.3 * cap, 0.12 * cap, 0.4 * cap}, 0.05 * cap, 0.05 * cap);
  canvas.fill(nub, color);

  const double nx = bodyX + bodyW + 0.12 * cap + 0.15 * g.em;
  drawLine(canvas, *g.num.para, nx, base);
  canvas.restore();
}

ClockEm clockEm(const Resources& resources, const Pen& pen) {
  ClockEm em;
  std::vector<double> widths;
  for (const auto& digit : DIGIT_CHARS()) {
    widths.push_back(glyphOf(resources, digit, "#FFFFFF", pen, 100, Setting::Running).para->w() / 100);
  }
  for (double w : widths) em.cw = std::max(em.cw, w);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // Exact comparison works here because em.cw is a copy of one of these widths.
    if (widths[i] == em.cw) {
      em.wide = std::to_string(i);
      break;
    }
  }
  return em;
}

}  // namespace marquo::Layout
