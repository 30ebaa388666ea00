/*
 * Turns a frame's state and view size into a comparable key, first as fields and then, when
 * needed, as text. The fields are gathered once; two sets can be compared directly, and the slower
 * text, with the block's JSON in it, is written only where that comparison does not settle the
 * matter. The language and block are borrowed from the look, so a key kept past the frame must be
 * pointed at copies.
 */
#include "engine/core/geometry_key.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/content/dday_rule.h"
#include "engine/text/countdown_split.h"
#include "platform/cal/zone_offset.h"
#include "platform/json/number_text.h"

namespace marquo {
namespace {

// The sorted field widths of a countdown's live fields, as a list text: ["d1", "h2", ...].
std::string digitList(double target, double now) {
  std::vector<std::string> entries;
  // Only the width of a value counts: a field "h" going from 12 to 11 stays "h2", while 10 to 9
  // gives "h1" and so a new key.
  for (const auto& [name, value] : Layout::split(target, now))
    entries.push_back(name + std::to_string(std::to_string(value).size()));
  std::sort(entries.begin(), entries.end());
  std::string text = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += ", ";
    text += "\"" + entries[i] + "\"";
  }
  return text + "]";
}

}  // namespace

std::optional<GeometryKey> GeometryKey::of(const FrameState& st, double W, double H) {
  if (!st.look) return std::nullopt;
  const Look& look = *st.look;
  const Block& block = look.block;
  GeometryKey key;
  key.W = W;
  key.H = H;
  key.dots = look.dots;
  key.pitch = look.pitch.value_or(0.0);
  key.clockScale = look.clockScale;
  key.fxScale = look.fxScale;
  key.lang = look.lang;
  key.h24 = look.h24;
  // Places other than 1 and 2 share alignment 0, so moving between them keeps the key.
  key.place = look.place == 1 ? 1 : look.place == 2 ? -1 : 0;
  key.motionSpeed = look.motionSpeed;
  key.block = &block;
  // A countdown wins over a clock, so at most one of the two is set; writeInto relies on the same
  // order.
  if (block.dday && block.dday->on) {
    DdayNow now = DdayRule::now(*block.dday, st.now, st.cal);
    key.countdown = Countdown{std::move(now.phase), now.days, digitList(now.target, st.now)};
  } else if (block.clock.on) {
    const cal::Parts parts = st.cal.parts(st.now);
    ClockFace face;
    face.hour = parts.hour;
    if (!look.h24) {
      // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
      face.hour %= 12;
      if (face.hour == 0) face.hour = 12;
    }
    face.day = parts.day;
    if (look.battery) {
      // Rounded to whole percents, so a level moving from 0.456 to 0.459 stays 46 and keeps the
      // key.
      face.batteryPercent = std::llround(look.battery->level * 100);
      face.charging = look.battery->charging;
    }
    key.clock = face;
  }
  key.zoneSeconds = std::llround(cal::zoneOffset(st.cal, st.now) / 1000);
  return key;
}

// A NaN in a double field makes this false even against itself; geometryOf then falls back to
// comparing texts.
bool GeometryKey::sameBesidesBlock(const GeometryKey& other) const {
  return W == other.W && H == other.H && dots == other.dots && pitch == other.pitch &&
         clockScale == other.clockScale && fxScale == other.fxScale && lang == other.lang &&
         h24 == other.h24 && place == other.place && motionSpeed == other.motionSpeed &&
         countdown == other.countdown && clock == other.clock && zoneSeconds == other.zoneSeconds;
}

void GeometryKey::writeInto(std::string& out, const std::string* blockText) const {
  out.clear();
  out.reserve(512);
  appendNumber(out, W);
  out += 'x';
  appendNumber(out, H);
  out += '|';
  out += std::to_string(dots);
  out += '|';
  appendNumber(out, pitch);
  out += '|';
  appendNumber(out, clockScale);
  out += '|';
  appendNumber(out, fxScale);
  out += '|';
  out += lang;
  out += h24 ? "|true" : "|false";
  out += '|';
  out += std::to_string(place);
  out += '|';
  appendNumber(out, motionSpeed);
  out += '|';
  // The given text is taken as it is, so it must be the encoding of this key's own block.
  if (blockText)
    out += *blockText;
  else if (block)
    out += json::encode(*block);

  if (countdown) {
    out += '|' + countdown->phase + '|' + std::to_string(countdown->days) + '|' + countdown->digits;
  } else if (clock) {
    out += '|' + std::to_string(clock->hour) + '|' + std::to_string(clock->day);
    if (clock->batteryPercent) {
      out += '|' + std::to_string(*clock->batteryPercent);
      out += clock->charging ? "|true" : "|false";
    }
  }
  out += '|';
  out += std::to_string(zoneSeconds);
}

std::string GeometryKey::text(const FrameState& st, double W, double H) {
  std::string out;
  if (const auto key = GeometryKey::of(st, W, H)) key->writeInto(out, nullptr);
  return out;
}

}  // namespace marquo
