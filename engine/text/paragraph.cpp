/*
 * Cuts coloured text into pieces by script and shapes them into one measured line. Control runs
 * one way: plan classifies the characters and gathers pieces, make turns the pieces into
 * attributed text, and the Para constructor measures the shaped line. Later drawing reads those
 * measurements and changes nothing in the line. Lead and kern carry the narrowing before "1" from
 * plan through to the drawn result.
 */
#include "engine/text/paragraph.h"

#include <algorithm>

#include "engine/content/colors.h"
#include "engine/text/hangul_drawn.h"
#include "engine/text/scripts.h"
#include "platform/text/utf8.h"

namespace marquo {

namespace {

// None is the state before a run's first classified character; classify doesn't return it.
// Unclassed characters, such as spaces, have no font choice of their own.
enum class Class { None, Alternate, Latin, Hangul, HangulFallback, Kana, Han, Thai, Unclassed };

bool isLatin(char32_t c) {
  // The range from 0xC0 also takes in the signs × and ÷, which therefore count as Latin.
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
         (c >= 0xC0 && c <= 0x24F);
}

bool isHan(char32_t c) {
  // Besides ideographs this covers ideographic and full-width punctuation. Full-width digits,
  // 0xFF10 to 0xFF19, are left out.
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0x3000 && c <= 0x303F);
}

// The order of tests decides overlaps: the alternate font comes first, so it can claim a Latin
// letter, and kana is tested before the Han ranges.
Class classify(char32_t c, const Face& face, const HangulDrawn::Sets& sets) {
  if (face.alt && face.alt->chars.holds(c)) return Class::Alternate;
  if (isLatin(c)) return Class::Latin;
  if (Scripts::isHangul(c)) {
    // Just the code points from 0xAC00 up are checked against the drawn set. A font without a set
    // counts as drawing its Hangul itself.
    if (!sets.empty() && c >= 0xAC00) {
      auto set = sets.find(face.hangul);
      if (set != sets.end() && !HangulDrawn::draws(set->second, c)) return Class::HangulFallback;
    }
    return Class::Hangul;
  }
  if (Scripts::isKana(c)) return Class::Kana;
  if (isHan(c)) return Class::Han;
  if (c >= 0xE00 && c <= 0xE7F) return Class::Thai;
  return Class::Unclassed;
}

// Builds the fallback order; a repeated key keeps its earliest place, so the face's own fonts stay
// ahead of the shared ones.
std::vector<std::string> mainCascade(const Face& face, bool vietnamese) {
  std::vector<std::string> keys;
  auto add = [&keys](const std::string& key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  };
  // Placed before the face's Latin font, so that a line with Vietnamese letters takes its Latin
  // from one font rather than switching at the accented ones.
  if (vietnamese && !face.digit && face.latin != "Pretendard" && face.latin != "Anton") add("Pretendard");
  add(face.latin);
  add(face.hangul);
  add("Jost");
  add("Gmarket");
  add("LineSeedJP");
  return keys;
}

std::vector<std::string> prefixed(std::string first, const std::vector<std::string>& rest) {
  std::vector<std::string> keys{std::move(first)};
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

}  // namespace

namespace Paragraph {

Plan plan(const Resources& resources, const std::vector<Run>& runs, const Pen& pen, double size,
          Setting setting) {
  Face face = pen.face();
  std::string full;
  for (const Run& run : runs) full += run.text;
  // The narrowing is a share of the size: 0.08 at 100 points gives -8.
  double kern = (setting == Setting::InCell || !face.one) ? 0 : -*face.one * size;
  bool hangul = Scripts::hasHangul(full), kana = Scripts::hasKana(full);
  // The mix factor resizes Latin where the whole text, not just the run, holds Hangul.
  bool mixScaling = face.mix != 1 && hangul;
  std::vector<std::string> main = mainCascade(face, Scripts::hasVietnamese(full));

  Plan result;
  auto emit = [&](const std::u32string& text, Class kind, const std::array<float, 3>& rgb) {
    Piece piece;
    piece.text = text::utf8(text);
    piece.rgb = rgb;
    piece.size = size;
    switch (kind) {
      case Class::Alternate:
        piece.cascade = prefixed(face.alt->family, main);
        piece.size = size * face.alt->scale;
        break;
      case Class::Latin:
        piece.cascade = main;
        if (mixScaling) piece.size = size * face.mix;
        break;
      case Class::HangulFallback:
        piece.cascade = prefixed("Gmarket", main);
        piece.size = size * face.gap.value_or(1);
        break;
      case Class::Kana:
      case Class::Han:
        // Kana anywhere in the text moves Han characters to the Japanese font too, so both scripts
        // in a line match.
        piece.cascade = prefixed(kana ? "LineSeedJP" : "CJK", main);
        break;
      case Class::Thai:
        piece.cascade = prefixed("Thai", main);
        break;
      case Class::Hangul:
      case Class::None:
      case Class::Unclassed:
        piece.cascade = main;
        break;
    }
    result.pieces.push_back(std::move(piece));
  };

  for (const Run& run : runs) {
    std::array<float, 3> rgb = Colors::rgb(run.color);
    std::u32string scalars = text::scalars(run.text);
    // A "1" that opens the line has no character before it to carry the kern, so the narrowing
    // becomes the line's lead. The check on empty pieces keeps later runs from setting it.
    if (kern != 0 && result.pieces.empty() && !scalars.empty() && scalars.front() == U'1') result.lead = kern;
    std::u32string pending;
    Class pendingClass = Class::None;
    for (std::size_t i = 0; i < scalars.size(); ++i) {
      char32_t c = scalars[i];
      Class kind = classify(c, face, resources.hangulDrawn());
      // Unclassed characters join whatever is pending: in "AB 한" the space stays with "AB". At the
      // start of a run they form a piece of class None, which the next classified character
      // closes.
      bool joins = kind == Class::Unclassed || kind == pendingClass ||
                   (kind == Class::Kana && pendingClass == Class::Han) ||
                   (kind == Class::Han && pendingClass == Class::Kana);
      if (!joins) {
        if (!pending.empty()) emit(pending, pendingClass, rgb);
        pending.clear();
        pendingClass = kind;
      }
      pending.push_back(c);
      // Kern applies to a piece's last character, so the piece must end just before the "1": "211"
      // becomes "2" and "1" with kern, then a plain "1". The pending class is kept across the cut,
      // so the rest continues in the same style.
      if (kern != 0 && i + 1 < scalars.size() && scalars[i + 1] == U'1') {
        emit(pending, pendingClass, rgb);
        pending.clear();
        result.pieces.back().kern = kern;
      }
    }
    if (!pending.empty()) emit(pending, pendingClass, rgb);
  }
  return result;
}

std::shared_ptr<const Para> make(const Resources& resources, const std::vector<Run>& runs, const Pen& pen,
                                 double size, Setting setting) {
  Plan planned = plan(resources, runs, pen, size, setting);
  text::AttributedText attributed;
  for (const Piece& piece : planned.pieces) {
    attributed.append(piece.text, resources.font(piece.cascade, piece.size),
                      draw::Color{piece.rgb[0], piece.rgb[1], piece.rgb[2], 1});
    // Must follow the append at once, because the kern goes to the last character added so far.
    if (piece.kern) attributed.kernLast(*piece.kern);
  }
  return std::make_shared<const Para>(text::Line::shape(attributed), planned.lead);
}

}  // namespace Paragraph

Para::Para(text::Line line, double lead) : mLine(std::move(line)), mLead(lead) {
  // Trailing spaces don't count towards the width, so centring by w() ignores them.
  mW = std::max(0.0, mLine.width() - mLine.trailingWhitespace() + lead);
  mH = mLine.ascent() + mLine.descent();
  mBase = mLine.ascent();
  const auto& bounds = mLine.inkBounds();
  if (bounds && !bounds->empty()) {
    // Glyph bounds have y up from the baseline; the top becomes base minus maxY, so base 80 and
    // maxY 70 give 10.
    mInk = {lead + bounds->minX(), mBase - bounds->maxY(), bounds->width, bounds->height};
  } else {
    mInk = {0, 0, mW, mH};
  }
}

// Takes the extremes over the glyph boxes, each moved to its glyph's position. Glyphs without a
// box, such as spaces, are skipped.
std::pair<double, double> Para::sides() const {
  bool any = false;
  double lo = 0, hi = 0;
  for (const text::LineRun& run : mLine.runs()) {
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
      const std::optional<draw::Rect>& box = run.boxes[i];
      if (!box) continue;
      double x0 = box->minX() + run.positions[i].x, x1 = box->maxX() + run.positions[i].x;
      // The flag makes the first box set both limits; starting from 0 would pull in an edge that
      // no glyph reaches.
      lo = any ? std::min(lo, x0) : x0;
      hi = any ? std::max(hi, x1) : x1;
      any = true;
    }
  }
  // The ink box already includes the lead, so it isn't added again here.
  if (!any) return {mInk.minX(), mInk.maxX()};
  return {lo + mLead, hi + mLead};
}

void Para::draw(draw::Canvas& canvas) const {
  canvas.save();
  canvas.translate(mLead, mBase);
  canvas.scale(1, -1);
  mLine.draw(canvas);
  canvas.restore();
}

}  // namespace marquo
