/*
 * Places and colours the cloud puffs, and works out how much cloud lies over a point. The
 * constructor fixes the instance order, a run of PUFF_LAYERS parts per puff, and xf and col take
 * an index apart again by division and remainder. Both get their position from anchor, which adds
 * the puff's offset to its bank's drift and row, and both read the weather from a Frame that must
 * already be filled for the same t. shade stands apart and takes its weights straight from the
 * plan.
 */
#include "engine/effects/weather/clouds.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/particles.h"
#include "engine/effects/sky/sky_field.h"
#include "engine/effects/sky/sky_keep_out.h"
#include "engine/effects/weather/bolt.h"

namespace marquo::Weather {
namespace {

using Effects::smoothstep01;

// The clouds that show from partly cloudy on, those from cloudy on, and four that show only
// when cloudy or raining.
constexpr int PARTLY_PLACES = 13;
constexpr int CLOUDY_PLACES = 27;

// Unlike std::fmod, this does not go negative for a negative v: floorMod(-10, 1440) is -10 + 1440
// = 1430.
double floorMod(double v, double span) {
  return v - std::floor(v / span) * span;
}

// How strongly the bank a bolt leaves flickers, s seconds into the flash: four flickers.
double bankFlicker(double s) {
  if (s >= 0.05 && s < 0.15) return 0.38;
  if (s >= 0.2 && s < 0.27) return 0.28;
  if (s >= 0.33 && s < 0.38) return 0.16;
  if (s >= 0.45 && s < 0.49) return 0.08;
  return 0;
}

Double3 dayNight(const std::array<double, 8>& wt, const Rows& night, const Rows& day, double light) {
  return mix3(pick3(wt, night), pick3(wt, day), light);
}

}  // namespace

// Moonlight is mixed in before daylight, so at day = 1 the moon rows no longer count, whatever the
// moon's weight.
Ground ground(const std::array<double, 8>& wt, double day, double moon) {
  const Tables& t = tables();
  const auto blend = [&](const Rows& night, const Rows& moonRows, const Rows& dayRows) {
    return mix3(mix3(pick3(wt, night), pick3(wt, moonRows), moon), pick3(wt, dayRows), day);
  };
  return {blend(t.TOP_NIGHT, t.TOP_MOON, t.TOP_DAY), blend(t.HOR_NIGHT, t.HOR_MOON, t.HOR_DAY)};
}

// Takes a bank's first and last members as its top and bottom, so a bank must not be empty and has
// to be sorted by dy. With dy from -10 to 30, a member at 10 gets front 0.5; a bank without height
// gets 1, which avoids a division by zero. The four kinds go in the order xf picks them for k =
// 0...3.
Clouds::Clouds(const Board& board, std::vector<int>& kindOf) : mBoard(board) {
  const Tables& t = tables();
  for (int p = 0; p < PLACE_COUNT; ++p) {
    const auto& bank = bankOf(t.PLACES[static_cast<std::size_t>(p)]);
    const double first = bank.front().dy, last = bank.back().dy;
    for (const Member& m : bank) {
      mPuffs.push_back({p, m, last > first ? (m.dy - first) / (last - first) : 1});
      // The sky's cloud body and cloud-with-belly of that size, then the band and rim parts.
      kindOf.insert(kindOf.end(), {m.s + 4, m.s + 6, board.base + 2 + m.s, board.base + m.s});
    }
  }
}

// The wrap jumps from w + 220 back to -220, off the board at both ends. With w = 1000, a place at
// x = 0.5 starts at 0.5 * 1440 - 220 = 500.
double Clouds::driftX(const Place& place, double t) const {
  const double span = mBoard.w + 440;
  return floorMod(t * tables().CV[static_cast<std::size_t>(place.L)] + place.x * span, span) - 220;
}

double Clouds::rowY(const Place& place) const {
  const double y0 = place.y * mBoard.h;
  if (!mBoard.room || !mBoard.room->keepOut) return y0;
  // The bank's own height, with 4 px to spare, is what must clear the text.
  const Double4& box = tables().BOX[static_cast<std::size_t>(place.bank)];
  return Effects::cloudRow(mBoard.room->keepOut, y0, static_cast<int>(place.x * 100), mBoard.h,
                           {box[1] - 4, box[3] + 4});
}

// The weights are summed so that a place stays steady while one weather turns into the next: with
// wt[1] = 0.6 and wt[2] = 0.4 the first places show fully and the others at 0.4. Snow, wt[4], does
// not count for the places from CLOUDY_PLACES on.
double Clouds::cover(int p, const std::array<double, 8>& wt) {
  if (p < PARTLY_PLACES) return wt[1] + wt[2] + wt[3] + wt[4];
  if (p < CLOUDY_PLACES) return wt[2] + wt[3] + wt[4];
  if (p < PLACE_COUNT) return wt[2] + wt[3];
  return 0;
}

double Clouds::clearing(int p, double x, double y, const Frame& frame) const {
  if (!frame.s) return 0;
  const Double3& b = *frame.s;
  // Around the moon every cloud clears; around the sun only the partly cloudy ones, by share.
  const double f = b[2] > 0.5 ? (p < PARTLY_PLACES ? frame.wt[1] : 0) : 1;
  // The clearing weakens between 80 px and 80 + 55 = 135 px from the centre of the sun or moon.
  const double d = std::hypot(x - b[0], y - b[1]);
  return f * (1 - smoothstep01((d - 80) / 55));
}

Double2 Clouds::anchor(const Puff& puff, double t) const {
  const Place& place = tables().PLACES[static_cast<std::size_t>(puff.p)];
  return {driftX(place, t) + puff.m.dx, rowY(place) + puff.m.dy};
}

Float4 Clouds::xf(int i, const Frame& frame, double t) const {
  const Puff& puff = mPuffs[static_cast<std::size_t>(i / PUFF_LAYERS)];
  // Cover alone is tested here; a puff cleared around the sun or moon keeps its transform, and col
  // hides it.
  if (cover(puff.p, frame.wt) <= 0.001) return HIDE;
  const Double2 a = anchor(puff, t);
  const int k = i % PUFF_LAYERS;
  const int kind = k == 0   ? puff.m.s + 4
                   : k == 1 ? puff.m.s + 6
                   : k == 2 ? mBoard.base + 2 + puff.m.s
                            : mBoard.base + puff.m.s;
  return mBoard.sprite(kind, a[0], a[1]);
}

// Depends on nothing but weather and light, so Program::frameAt computes it once and the col calls
// of a frame share it.
CloudTones Clouds::tones(const std::array<double, 8>& wt, double day, double ml) {
  const Tables& t = tables();
  CloudTones tones;
  tones.body = dayNight(wt, t.BODY_NIGHT, t.BODY_DAY, day);
  tones.own = {tones.body, dayNight(wt, t.BELLY_NIGHT, t.BELLY_DAY, day),
               dayNight(wt, t.BASE_NIGHT, t.BASE_DAY, day), dayNight(wt, t.RIM_NIGHT, t.RIM_DAY, day)};
  tones.base = tones.own[2];
  tones.hor = ground(wt, day, (1 - day) * ml).hor;
  return tones;
}

Float4 Clouds::col(int i, const Frame& frame, double t) const {
  const Tables& tb = tables();
  const Puff& puff = mPuffs[static_cast<std::size_t>(i / PUFF_LAYERS)];
  const std::array<double, 8>& wt = frame.wt;
  const Double2 at = anchor(puff, t);
  const double X = at[0], Y = at[1];
  // Can go negative, as with cover 0.4 and clearing 1 close to the moon; the test below hides
  // those puffs too.
  const double a = cover(puff.p, wt) - clearing(puff.p, X, Y, frame);
  if (a <= 0.001) return HIDE;

  const auto k = static_cast<std::size_t>(i % PUFF_LAYERS);
  const Place& place = tb.PLACES[static_cast<std::size_t>(puff.p)];
  const double front = puff.front;
  const double day = frame.L.day, dusk = frame.L.dusk;
  const CloudTones& tones = frame.tones;

  Double3 c = tones.own[k];
  // The bank's top puff takes 0.3 of the belly colour, its lowest the full 1.
  if (k == 1) c = mix3(tones.body, c, 0.7 * front + 0.3);
  if (k == 2) c = mix3(tones.body, c, smoothstep01((front - 0.45) / 0.55));
  c = mix3(c, tones.base, front * tb.darkening[k]);
  // Rims of the lower puffs lean toward the body colour.
  if (k == 3) c = mix3(tones.body, c, 1 - 0.6 * front);
  // Far clouds melt into the horizon.
  c = mix3(c, tones.hor, tb.haze[static_cast<std::size_t>(place.L)][k]);
  if (place.L == 2 && (k == 1 || k == 2)) c = {0.9 * c[0], 0.9 * c[1], 0.9 * c[2]};

  if (dusk > 0.001) {
    // Distance from the sun in board widths: half a board away, g2 is exp(-0.5), about 0.61.
    const double e = (X - frame.sunX) / mBoard.w;
    const double g2 = std::exp(-2 * e * e);
    if (k < 3) {
      c = mix3(c, tb.DUSK_BELLY, k == 0 ? 0 : dusk * (0.35 * wt[0] + 0.2 * wt[1]));
      c = mix3(c, tb.DUSK_UNDER,
               std::min(1.0, std::min(1.6 * g2, 1.0) * dusk * (wt[1] + 0.1 * wt[2]) * tb.underglow[k]));
    } else {
      c = mix3(c, tb.DUSK_RIM, dusk * (0.5 * wt[0] + 0.4 * wt[1]));
      // Under heavier weather the red keeps closer to the sun: half a board away it is exp(-1.5),
      // about 0.22, instead of 0.61.
      const double g = wt[2] + wt[3] + wt[4] > 0.5 ? std::exp(-6 * e * e) : g2;
      c = mix3(c, tb.DUSK_RED,
               std::min(1.0, dusk * (0.7 * wt[1] + 0.85 * wt[2] + 0.05 * wt[3] + 0.06 * wt[4]) * g));
    }
  }

  if (frame.s) {
    const Double3& s = *frame.s;
    if (k == 3 && s[2] > 0.5) {
      const double d = std::hypot(X - s[0], Y - s[1]) / (0.38 * mBoard.h);
      c = mix3(c, tb.SUN_RIM, std::exp(-d * d) * day * 0.65 * (1 - 0.6 * front));
    }
    // Program::frameAt leaves ml at 0 unless the body is the moon, so past the test below s holds
    // the moon's position.
    const double mlit = (1 - day) * frame.ml;
    if (mlit > 0.001) {
      const double d = std::hypot(X - s[0], Y - s[1]) / (0.45 * mBoard.h);
      const double e = std::exp(-d * d);
      if (k == 3) {
        c = mix3(c, tb.MOON_RIM, std::min(1.0, (1.6 * e + 0.18) * mlit * (1 - 0.6 * front)));
      } else {
        c = mix3(c, tb.MOON_BODY, mlit * e * tb.moonglow[k]);
      }
    }
  }

  if (frame.bolt && frame.bolt->place == puff.p) {
    // At 70 px from the bolt's first dot the light is down to exp(-1), about 0.37 of the flicker.
    const double d = std::hypot(X - frame.bolt->top[0], Y - frame.bolt->top[1]) / 70;
    c = mix3(c, tb.BANK_LIT, std::min(1.0, bankFlicker(frame.boltS) * std::exp(-d * d) * tb.lift[k]));
  }
  return Effects::rgba(c, a);
}

double Clouds::shade(double x, double y, double t, const WeatherPlan& plan) const {
  const Tables& tb = tables();
  const std::array<double, 8> wt = plan.weights(t);
  double most = 0;
  for (int p = 0; p < PLACE_COUNT; ++p) {
    const Place& place = tb.PLACES[static_cast<std::size_t>(p)];
    if (place.L < 1) continue;  // far clouds cast no shade
    const double c = cover(p, wt);
    // A place adds at most its own cover, so one no denser than the best so far can be skipped
    // before the costlier distance work.
    if (c <= most) continue;
    const Double4& box = tb.BOX[static_cast<std::size_t>(place.bank)];
    // Scales the offset from the box's centre so that the ellipse touching the box's sides has
    // radius 1. Shade is full up to 0.75 and gone from 1.15; on that ellipse s is 0.25 / 0.4 =
    // 0.625.
    const double qx = (x - driftX(place, t) - (box[0] + box[2]) / 2) / ((box[2] - box[0]) / 2);
    const double qy = (y - rowY(place) - (box[1] + box[3]) / 2) / ((box[3] - box[1]) / 2);
    const double s = std::clamp((std::hypot(qx, qy) - 0.75) / (1.15 - 0.75), 0.0, 1.0);
    most = std::max(most, c * (1 - smoothstep01(s)));
  }
  return most;
}

}  // namespace marquo::Weather
