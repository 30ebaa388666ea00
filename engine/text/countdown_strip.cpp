#include "engine/text/countdown_strip.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>

#include "engine/text/clock_layout.h"
#include "engine/text/clock_line.h"
#include "engine/text/countdown_split.h"
#include "engine/text/laid_constants.h"
#include "engine/text/layout_draw.h"
#include "engine/text/scripts.h"
#include "platform/json/number_text.h"

namespace marquo::Layout {

namespace {

// A placed piece: a shaped text, or a live digit field; its line box top at (x, y).
struct Item {
  std::optional<Glyph> glyph;  // present for a text
  PartField field;             // used when there is no glyph
  double x = 0;
  double y = 0;
};

// What the strip's sprite keeps of its layout.
struct StripState {
  std::vector<Item> items;
  std::vector<Glyph> digits;
  double cellW = 0;
  double target = 0;
  std::string prefix;  // the sprite key up to the live digits
  draw::Rect box;
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The digit a field shows at t: its position of the value of its entry in the time left.
int fieldDigit(const PartField& field, const std::map<std::string, std::int64_t>& left) {
  auto it = left.find(field.key);
  std::int64_t v = it == left.end() ? 0 : it->second;
  for (int i = 0; i < field.k - field.j - 1; ++i) v /= 10;
  return static_cast<int>(v % 10);
}

std::string liveKey(const StripState& s, double t) {
  const auto left = split(s.target, t);
  std::string key;
  for (const auto& item : s.items) {
    if (item.glyph) {
      key += "\u00B7";
    } else {
      key += static_cast<char>('0' + fieldDigit(item.field, left));
    }
  }
  return key;
}

void drawStrip(const StripState& s, double t, draw::Canvas& canvas) {
  const auto left = split(s.target, t);
  for (const auto& item : s.items) {
    if (item.glyph) {
      drawLine(canvas, *item.glyph->para, item.x, item.y + item.glyph->para->base());
    } else {
      const Para& digit = *s.digits[static_cast<std::size_t>(fieldDigit(item.field, left))].para;
      drawLine(canvas, digit, item.x + (s.cellW - digit.w()) / 2, item.y + digit.base());
    }
  }
}

// Cuts a word into maximal runs of ASCII digits (bold) and of other characters (thin).
void cutWord(const std::string& text, const Pen& bold, const Pen& thin, std::vector<Piece>& out) {
  std::size_t start = 0;
  while (start < text.size()) {
    const bool digits = isDigit(text[start]);
    std::size_t end = start;
    while (end < text.size() && isDigit(text[end]) == digits) ++end;
    out.push_back(PieceText{text.substr(start, end - start), digits ? bold : thin, std::nullopt});
    start = end;
  }
}

}  // namespace

Laid strip(const Resources& resources, const Look& look, double pitch, double now, const cal::Calendar& cal) {
  const Block& b = look.block;
  if (!b.dday) return Laid{};
  const Dday& dday = *b.dday;
  const DdayNow dnow = DdayRule::now(dday, now, cal);
  const std::vector<Part> lineParts = parts(dday, dnow, now, look.lang, resources.strings());

  const bool digitFace = b.digit && DIGITS().contains(*b.digit);
  const Pen bold = digitFace ? Pen::digit(*b.digit, Pen::Weight::Bold, b.font, look.lang) : Pen::text(b.font);
  const Pen thin = digitFace ? Pen::digit(*b.digit, Pen::Weight::Thin, b.font, look.lang) : Pen::text(b.font);
  const Face boldFace = bold.face();
  const ClockEm em = clockEm(resources, bold);

  std::vector<Piece> pieces;
  for (const auto& part : lineParts) {
    if (const auto* field = std::get_if<PartField>(&part)) {
      pieces.push_back(*field);
      continue;
    }
    const auto& text = std::get<PartText>(part);
    if (text.typed) {
      // The arrival text is always drawn in the sign's text face.
      pieces.push_back(PieceText{text.text, Pen::text(b.font), std::nullopt});
    } else if (text.word && !(bold == thin)) {
      cutWord(text.text, bold, thin, pieces);
    } else {
      const bool dash = text.lift && *text.lift == "-";
      pieces.push_back(PieceText{dash ? boldFace.dashChar.value_or("-") : text.text, bold, text.lift});
    }
  }

  const std::string color = dnow.phase == "day" && dday.arrive.on ? dday.arrive.color : dday.color;
  const double step = K::CLOCK_STEPS[sizeStep(b.size)];

  // Measure with the widest digit in every digit position, at size 100.
  static const std::regex digitPattern("[0-9]");
  std::string measure;
  // Which pen draws each piece and whether it is raised, for the sprite key.
  std::string penMarks;
  double wM = 0;
  for (const auto& piece : pieces) {
    if (const auto* text = std::get_if<PieceText>(&piece)) {
      measure += text->text;
      penMarks += text->pen == bold ? 'b' : text->pen == thin ? 't' : 'f';
      if (text->lift) penMarks += "^" + *text->lift;
      const std::string wideText = std::regex_replace(keep(text->text), digitPattern, em.wide);
      wM += glyphOf(resources, wideText, "#FFFFFF", text->pen, 100, Setting::Running).para->w() / 100;
    } else {
      measure += "0";
      penMarks += '#';
      wM += em.cw;
    }
  }
  const PieceText* only = pieces.size() == 1 ? std::get_if<PieceText>(&pieces[0]) : nullptr;
  const Face measureFace = only ? only->pen.face() : boldFace;
  const double ink = Scripts::hasHangul(measure) ? measureFace.inkHangul : measureFace.inkLatin;

  // The strip's visual height takes at most 90 % of the view's height less two dot pitches,
  // its width at most the view's width less one dot pitch; the clock scale does not apply.
  const double s = std::min((0.9 * look.H - 2 * pitch) / (2 * ink), (look.W - pitch) / wM);
  const double size = step * std::max(0.0, s);
  if (!(size > 0)) return Laid{};

  auto state = std::make_shared<StripState>();
  for (const auto& digit : DIGIT_CHARS()) {
    state->digits.push_back(glyphOf(resources, digit, color, bold, std::max(1.0, size), Setting::InCell));
  }
  for (const auto& g : state->digits) state->cellW = std::max(state->cellW, g.para->w());
  const Para& zero = *state->digits[0].para;

  std::vector<double> lifts;
  double base = zero.base();
  for (const auto& piece : pieces) {
    Item item;
    double lift = 0;
    if (const auto* text = std::get_if<PieceText>(&piece)) {
      item.glyph =
          glyphOf(resources, keep(text->text), color, text->pen, std::max(1.0, size), Setting::Running);
      const std::string raise = text->lift.value_or("");
      const double metric = raise == ":"   ? boldFace.colon
                            : raise == "-" ? boldFace.minus
                            : raise == "+" ? boldFace.plus
                                           : 0.0;
      lift = metric * 0.9 * size;
      base = std::max(base, item.glyph->para->base());
    } else {
      item.field = std::get<PartField>(piece);
    }
    state->items.push_back(std::move(item));
    lifts.push_back(lift);
  }

  double x = 0;
  double bottom = zero.h();
  double minY = 0;
  for (std::size_t i = 0; i < state->items.size(); ++i) {
    Item& item = state->items[i];
    item.x = x;
    if (item.glyph) {
      item.y = base - item.glyph->para->base() - lifts[i];
      x += item.glyph->para->w();
      bottom = std::max(bottom, item.y + item.glyph->para->h());
    } else {
      item.y = base - zero.base();
      x += state->cellW;
      bottom = std::max(bottom, item.y);
    }
    minY = std::min(minY, item.y);
  }

  state->target = dnow.target;
  state->box = {0, minY, x, bottom - minY};
  // The key names the size, colour, texts and the pens that draw them, so that equal keys
  // always mean identical images.
  state->prefix = "dd|";
  appendNumber(state->prefix, size);
  state->prefix +=
      "|" + color + "|" + measure + "|" + penKey(bold) + "|" + penKey(thin) + "|" + penMarks + "|";

  Laid laid;
  laid.w = x;
  laid.h = bottom;
  laid.cy = base - ink * size;
  laid.top = 0;
  laid.drawn = size;
  std::shared_ptr<const StripState> kept = state;
  laid.key = [kept](double t) { return liveKey(*kept, t); };
  laid.sprites = [kept](double t) {
    TextSprite sprite;
    sprite.key = kept->prefix + liveKey(*kept, t);
    sprite.box = kept->box;
    sprite.sigma = -1;
    sprite.draw = [kept, t](draw::Canvas& canvas) { drawStrip(*kept, t, canvas); };
    return std::vector<TextSprite>{std::move(sprite)};
  };
  return laid;
}

}  // namespace marquo::Layout
