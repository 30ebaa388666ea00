// The renderer's one-entry geometry cache and the keep-out boxes it publishes for the sky.
#include <algorithm>
#include <cmath>

#include "engine/content/dday_rule.h"
#include "engine/core/renderer.h"
#include "engine/text/clock_layout.h"
#include "engine/text/countdown_split.h"
#include "platform/json/number_text.h"

namespace marquo {

namespace {

// 1 at the centre, 0.7 at a corner.
double placeFactor(std::int64_t place) {
  return place == 0 ? 1.0 : 0.7;
}

// The sorted field widths of a countdown's live fields, as a list text: ["d1", "h2", ...].
std::string digitList(double target, double now) {
  std::vector<std::string> entries;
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

std::string Renderer::geometryKey(const FrameState& st, double W, double H) {
  std::string key;
  geometryKeyInto(key, st, W, H, nullptr);
  return key;
}

void Renderer::geometryKeyInto(std::string& key, const FrameState& st, double W, double H,
                               const std::string* blockText) {
  key.clear();
  if (!st.look) return;
  const Look& look = *st.look;
  const Block& block = look.block;
  key.reserve(512);
  appendNumber(key, W);
  key += 'x';
  appendNumber(key, H);
  key += '|';
  key += std::to_string(look.dots);
  key += '|';
  appendNumber(key, look.pitch.value_or(0.0));
  key += '|';
  appendNumber(key, look.clockScale);
  key += '|';
  appendNumber(key, look.fxScale);
  key += '|';
  key += look.lang;
  key += look.h24 ? "|true" : "|false";
  key += '|';
  key += std::to_string(look.place == 1 ? 1 : look.place == 2 ? -1 : 0);
  key += '|';
  appendNumber(key, look.motionSpeed);
  key += '|';
  if (blockText) {
    key += *blockText;
  } else {
    key += json::encode(block);
  }

  if (block.dday && block.dday->on) {
    const DdayNow now = DdayRule::now(*block.dday, st.now, st.cal);
    key += '|' + now.phase + '|' + std::to_string(now.days) + '|' + digitList(now.target, st.now);
  } else if (block.clock.on) {
    const cal::Parts parts = st.cal.parts(st.now);
    int hour = parts.hour;
    if (!look.h24) {
      hour %= 12;
      if (hour == 0) hour = 12;
    }
    key += '|' + std::to_string(hour) + '|' + std::to_string(parts.day);
    if (look.battery) {
      key += '|' + std::to_string(std::llround(look.battery->level * 100));
      key += look.battery->charging ? "|true" : "|false";
    }
  }
  key += '|';
  key += std::to_string(std::llround(Layout::zoneOffset(st.cal, st.now) / 1000));
}

const Geometry* Renderer::geometry(const FrameState& st) {
  if (!st.look) return nullptr;
  if (!geomBlock || !(*geomBlock == st.look->block)) {
    geomBlock = st.look->block;
    geomBlockText = json::encode(st.look->block);
  }
  geometryKeyInto(geomKeyNext, st, W, H, &geomBlockText);
  if (geomKeyNext == geomKey && geom) return &*geom;
  std::swap(geomKey, geomKeyNext);
  geom = Layout::geometry(*st.look, st.now, st.cal);
  return &*geom;
}

void Renderer::keepOut(const Laid& laid, const SignPlace& place, double edge, double amp, double blur,
                       std::optional<double> thermo, bool mirrored) {
  const double fc = placeFactor(place.now);
  const double m = 0.07 * H, v = 0.276 * H;

  auto boxes = [&](std::int64_t p) {
    std::vector<Effects::KeepOutBox> list;
    const double f = placeFactor(p) / fc;
    const double sw = f * laid.w, sh = f * laid.h, a = f * amp;
    auto add = [&](double x0, double y0, double x1, double y1, double side) {
      list.push_back({{(x0 - blur) / W, (y0 - blur) / H, (x1 + blur) / W, (y1 + blur) / H}, side});
    };
    if (thermo) {
      const double u = *thermo;
      double x0 = 0, y0 = 0;
      if (p == 1) {
        x0 = W - m - 3.6 * u - 42.2 * u;
        y0 = m - 7 * u;
      } else if (p == 2) {
        x0 = m + 3.6 * u - 7 * u;
        y0 = H - m - v - 7 * u;
      } else {
        x0 = m + 3.6 * u - 7 * u;
        y0 = (H - v) / 2 - 7 * u;
      }
      const double w = 49.2 * u, h = v + 11 * u;
      // The thermometer is never mirrored, while the sky is: in the sky's coordinates a
      // mirrored board has it on the other side.
      if (mirrored) x0 = W - x0 - w;
      add(x0, y0, x0 + w, y0 + h, y0 + h / 2 < H / 3 ? 1 : -1);
    }
    if (p == 2) {
      add(edge, edge, edge + sw + 2 * a, edge + sh, 1);
    } else if (p == 1) {
      add(W - edge - sw - 2 * a, H - edge - sh, W - edge, H - edge, -1);
    } else {
      const double cx = laid.centreX();
      const double X = W / 2 - f * (cx - laid.w / 2);
      const double Y = H / 2 + f * (laid.h / 2 + laid.top - laid.cy);
      add(X - sw / 2 - a, Y - sh / 2, X + sw / 2 + a, Y + sh / 2, -1);
    }
    return list;
  };
  textRoom.keepOut = Effects::KeepOut{boxes(place.was), boxes(place.now), place.mix};

  if (laid.h <= 0) {
    textRoom.band = std::nullopt;
    return;
  }
  struct At {
    double y, size, x, half;
  };
  auto bandAt = [&](std::int64_t p) {
    const double fp = placeFactor(p);
    const double hp = fp * laid.h / fc, wp = fp * (amp + laid.w / 2) / fc;
    if (p == 1) return At{(H - m - hp / 2) / H, fp, (W - m - wp) / W, wp / W};
    if (p == 2) return At{(m + hp / 2) / H, fp, (m + wp) / W, wp / W};
    return At{(H / 2 + fp * (laid.top + laid.h / 2 - laid.cy) / fc) / H, fp, 0.5, 1};
  };
  const At was = bandAt(place.was), now = bandAt(place.now);
  auto lerp = [&](double a, double b) { return a + (b - a) * place.mix; };
  textRoom.band = Effects::Band{lerp(was.y, now.y), lerp(was.size, now.size), lerp(was.x, now.x),
                                lerp(was.half, now.half)};
}

}  // namespace marquo
