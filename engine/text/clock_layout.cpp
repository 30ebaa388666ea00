#include "engine/text/clock_layout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <regex>

#include "engine/content/date_line.h"
#include "engine/text/clock_line.h"
#include "engine/text/laid_constants.h"
#include "engine/text/layout_draw.h"
#include "platform/cal/zone_offset.h"
#include "platform/json/number_text.h"

namespace marquo::Layout {

namespace {

// What a clock's sprites keep of its layout.
struct ClockState {
  LineLayout line;
  double offset = 0;
  std::string base;                 // the base key shared by every sprite key
  std::optional<std::string> date;  // the date text
  double lift = 0;
  double bigLine = 0;  // line height of the main digits
  double secondsBlur = 0;
  double dateBlur = 0;
};

std::string withWide(const std::string& text, const std::string& wide) {
  static const std::regex digit("[0-9]");
  return std::regex_replace(text, digit, wide);
}

std::vector<int> decimalDigits(int value) {
  std::vector<int> out;
  for (char c : std::to_string(value)) out.push_back(c - '0');
  return out;
}

std::vector<TextSprite> clockSprites(const std::shared_ptr<const ClockState>& s, double t) {
  const double tl = t + s->offset;
  const LineLayout& line = s->line;
  std::vector<TextSprite> sprites;
  sprites.reserve(4);  // the time, the stacked line, the date and the battery mark
  if (!line.time.empty()) {
    TextSprite sprite;
    sprite.key = "ct|" + s->base + "|" + slotKey(line.time, tl);
    sprite.box = {0, std::min(-s->lift, 0.0), line.w, std::fabs(s->lift) + s->bigLine};
    sprite.sigma = -1;
    sprite.draw = [s, tl](draw::Canvas& canvas) { drawSlots(s->line.time, tl, canvas); };
    sprites.push_back(std::move(sprite));
  }
  if (!line.stack.empty()) {
    TextSprite sprite;
    sprite.key = "cs|" + s->base + "|" + slotKey(line.stack, tl);
    sprite.box = line.stackBox;
    sprite.sigma = s->secondsBlur;
    sprite.draw = [s, tl](draw::Canvas& canvas) { drawSlots(s->line.stack, tl, canvas); };
    sprites.push_back(std::move(sprite));
  }
  if (!line.date.empty()) {
    TextSprite sprite;
    sprite.key = "cd|" + s->base + "|" + s->date.value_or("");
    sprite.box = line.dateBox;
    sprite.sigma = s->dateBlur;
    sprite.draw = [s, tl](draw::Canvas& canvas) { drawSlots(s->line.date, tl, canvas); };
    sprites.push_back(std::move(sprite));
  }
  if (line.bat) {
    const LineBattery& bat = *line.bat;
    const BatGlyph& g = bat.g;
    TextSprite sprite;
    sprite.key = "cb|" + s->base + "|";
    appendNumber(sprite.key, bat.x);
    sprite.key += "|" + g.show.text + "|" + (g.show.charging ? "true" : "false") + "|" + g.show.color;
    sprite.box = {bat.x, bat.base - 2 * g.cap, g.space + 2.02 * g.cap + 0.15 * g.em + g.num.para->w(),
                  3 * g.cap};
    sprite.sigma = s->dateBlur;
    if (g.show.low && !g.show.charging) {
      // A low battery that is not charging pulses between 0.45 and 1 every two seconds.
      sprite.opacity = [](double u) {
        return 0.45 + 0.55 * (0.5 + 0.5 * std::cos(2 * std::numbers::pi * u / 2000));
      };
    }
    sprite.draw = [s](draw::Canvas& canvas) {
      batteryMark(s->line.bat->g, s->line.bat->x, s->line.bat->base, canvas);
    };
    sprites.push_back(std::move(sprite));
  }
  return sprites;
}

}  // namespace

std::size_t sizeStep(double blockSize) {
  // Rounded and held in range as a double first, so no size reaches an integer conversion
  // out of range.
  const double i = std::round((blockSize - 0.4) / 0.1);
  return static_cast<std::size_t>(std::clamp(std::isnan(i) ? 0.0 : i, 0.0, 4.0));
}

Laid clock(const Resources& resources, const Look& look, double pitch, double len, double now,
           const cal::Calendar& cal) {
  const Block& block = look.block;
  const ClockSpec& c = block.clock;

  const std::string show = c.show.value_or("time");
  Shape shape;
  double extra = 0;
  if (show == "time") {
    shape = Shape{.time = true, .date = false, .ampm = !look.h24, .ratio = 1};
  } else if (show == "date") {
    shape = Shape{.time = false, .date = true, .ampm = false, .ratio = 1};
  } else {
    shape = Shape{.time = true, .date = true, .ampm = !look.h24, .ratio = 1.5};
    extra = pitch;
  }

  const bool digitFace = block.digit && DIGITS().contains(*block.digit);
  const Pen bold =
      digitFace ? Pen::digit(*block.digit, Pen::Weight::Bold, block.font, look.lang) : Pen::text(block.font);
  const Pen thin =
      digitFace ? Pen::digit(*block.digit, Pen::Weight::Thin, block.font, look.lang) : Pen::text(block.font);
  const std::string wide = clockEm(resources, bold).wide;
  const double step = K::CLOCK_STEPS[sizeStep(block.size)];

  // Held to a day's hours, so that the hour's digits are always one or two decimal digits.
  int hour = std::clamp(cal.parts(now).hour, 0, 23);
  if (!look.h24) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }

  std::optional<std::string> date;
  if (show != "time") {
    date = c.dday ? DateLine::count(*c.dday, now, cal)
                  : DateLine::label(now, look.lang, c.weekday.value_or(true), cal);
  }
  std::optional<BatShow> bat;
  if (date && c.battery.value_or(false) && look.battery) {
    const double level = look.battery->level;
    const bool low = level < 0.2;
    bat = BatShow{.text = std::to_string(static_cast<long long>(std::round(100 * level))),
                  .level = level,
                  .charging = look.battery->charging,
                  .low = low,
                  .color = low ? "#FF7B5C" : c.color};
  }

  // Measure at size 100 with the widest digit in every digit position, so the fitted size
  // does not change as the minutes pass.
  std::optional<std::string> measuredDate;
  if (date) measuredDate = withWide(*date, wide);
  std::optional<BatShow> measuredBat = bat;
  if (measuredBat) measuredBat->text = withWide(measuredBat->text, wide);
  const LineGlyphs g100 = lineGlyphs(resources, "#FFFFFF", bold, thin, 100, measuredDate, shape, measuredBat);
  const std::vector<int> measuredHour(std::to_string(hour).size(), std::stoi(wide));
  const LineLayout m = lineLayout(g100, measuredHour, false, 0, 0);

  const double s =
      std::min((0.9 * look.H - 2 * pitch - extra) / (m.span / 100), (look.W - pitch) / (m.w / 100));
  const double size = step * look.clockScale * std::max(0.0, s);
  if (!(size > 0)) return Laid{};

  const LineGlyphs g = lineGlyphs(resources, c.color, bold, thin, size, date, shape, bat);
  const int align = look.place == 1 ? 1 : look.place == 2 ? -1 : 0;
  const LineLayout line = lineLayout(g, decimalDigits(hour), look.h24, pitch, align);

  // Each row is blurred in proportion to its own text size.
  const double b = pitch / 3 + 2 * len / 375;

  auto state = std::make_shared<ClockState>();
  state->line = line;
  state->offset = cal::zoneOffset(cal, now);
  state->date = date;
  state->lift = g.lift;
  state->bigLine = g.big[0].para->h();
  state->secondsBlur = std::min(0.025 * g.ssize, b);
  state->dateBlur = std::min(0.025 * g.dsize, b);

  // The base key: everything the rows' images share, the pens included so that two clocks that
  // differ only in their faces never share an image.
  std::vector<double> xs;
  for (const auto& slot : line.time) xs.push_back(slot.x);
  std::string& base = state->base;
  appendNumber(base, size);
  base += "|" + c.color + "|";
  appendNumber(base, line.w);
  base += "|" + numberList(xs) + "|";
  appendNumber(base, line.stackBox.minX());
  base += "|";
  appendNumber(base, line.dateBox.minX());
  base += "|" + penKey(bold) + "|" + penKey(thin);

  Laid laid;
  laid.w = line.w;
  laid.h = line.h;
  laid.cy = line.cy;
  laid.cx = line.cx;
  laid.top = line.top;
  laid.drawn = size;
  std::shared_ptr<const ClockState> kept = state;
  laid.sprites = [kept](double t) { return clockSprites(kept, t); };
  laid.key = [kept](double t) {
    const double tl = t + kept->offset;
    std::string key = slotKey(kept->line.time, tl);
    const std::string stack = slotKey(kept->line.stack, tl);
    if (!key.empty() && !stack.empty()) key += ",";
    return key + stack;
  };
  return laid;
}

}  // namespace marquo::Layout
