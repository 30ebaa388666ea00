/*
 * Turns engine seconds into local time, then into arc shares, canvas positions and light for the
 * sky's sprites and field. The usual path is tod, then frac, then path or horizon; body picks sun
 * or moon, and moonlight builds on it. Planes and shooting stars hash their slot number, so equal
 * times give equal results without stored state.
 */
#include "engine/effects/sky/sky_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/effects/sky/sky_keep_out.h"
#include "engine/effects/sky/solar_phases.h"

namespace marquo::Effects {
namespace {

constexpr double PI = std::numbers::pi;
constexpr double DAY = 86400;

// Rounds down, unlike std::fmod, so a negative x still wraps into the period: -3600 over 86400
// gives 82800.
double fmod1(double x, double p) {
  return x - std::floor(x / p) * p;
}

}  // namespace

double smoothstep01(double u) {
  const double c = std::clamp(u, 0.0, 1.0);
  return c * c * (3 - 2 * c);
}

SkyClock::SkyClock(const Geo& geo, const std::optional<Wall>& wall, const std::optional<SkyDay>& day)
    : mW(geo.w),
      mH(geo.h),
      mPlane(geo.plane),
      mKeepOut(&keepOutOf(geo)),
      mRise(day ? day->rise : 21600),
      mSet(day ? day->set : 64800),
      mNoon(day ? day->noon : 43200),
      mPolar(day ? day->polar : 0),
      mMoon(day ? day->moon : 0.3),
      mRight(day ? day->right : true),
      mDayLen(std::max(1.0, mSet - mRise)),
      mNightLen(std::max(1.0, DAY - mDayLen)),
      mBase(wall ? wall->wall0 / 1000 : 43200),
      mRun(wall ? wall->run : 1) {}

double SkyClock::tod(double t) const {
  return fmod1(mBase + mRun * t, DAY);
}

// Only the moon wraps past midnight: with sunset at 64800 and a 43200 s night, 03:00 gives 32400 /
// 43200 = 0.75. The sun's share goes negative before sunrise and above 1 after sunset.
double SkyClock::frac(Body which, double s) const {
  if (which == Body::Moon) return fmod1(s - mSet, DAY) / mNightLen;
  return (s - mRise) / mDayLen;
}

SkyClock::Point SkyClock::path(double f) const {
  const double c = std::sin(PI * f);
  const double arc = 0.9 * mH + 9;
  // The root makes the climb steep near the horizon and flat at the top. A negative sine has no
  // real root, so below the horizon a linear term carries the body further down.
  const double y0 = (mH + 9) - (c > 0 ? std::sqrt(c) * arc : 2 * c * arc);
  const Double2 p = dodge(*mKeepOut, f * mW, y0, mW, mH);
  return {p[0], p[1], c > 0 ? std::sqrt(c) : 0};
}

double SkyClock::fade(double elev) {
  return 1 - smoothstep01(elev / 0.45);
}

double SkyClock::horizon(double f) {
  // Full strength comes at a share of about 0.0032, some 138 s into a 12-hour day.
  return f > 0 && f < 1 ? smoothstep01(std::sin(PI * f) / 0.01) : 0;
}

SkyClock::Flight SkyClock::flight(double t) const {
  const double c = std::floor(t / 90);
  // In the desktop picture the first slot always has its plane, early enough to be seen.
  const bool first = c == 0 && mPlane > 1;
  // A start of at most 74 s plus the 16 s crossing fits the 90 s slot, so no flight is cut off at
  // a slot change.
  const double start = first ? 6 : 74 * hash3(c, 7, 1);
  const double p = (t - 90 * c - start) / 16;
  return {.flies = (first || hash3(c, 7, 2) < 0.75) && p >= 0 && p <= 1,
          .p = p,
          .alt = (0.06 + 0.1 * hash3(c, 7, 3)) * mH,
          .dir = hash3(c, 7, 4) < 0.5 ? 1.0 : -1.0};
}

SkyClock::Shooter SkyClock::shooter(double t) const {
  const double k = std::floor(t / 30);
  const double p = (t - 30 * k - 28.9 * hash3(k, 9, 1)) / 1.1;
  return {.on = p >= 0 && p <= 1 && hash3(k, 9, 2) < 0.6, .p = p, .a = hash3(k, 9, 3), .b = hash3(k, 9, 4)};
}

bool SkyClock::coin(double t) {
  return hash3(std::floor(t / 90), 7, 5) < 0.5;
}

std::array<double, 4> SkyClock::light(double s) const {
  const std::array<double, 4> day{mRise, mSet, mNoon, static_cast<double>(mPolar)};
  return skyAt(day, s);
}

std::optional<Double3> SkyClock::body(double t) const {
  const double s = tod(t);
  const double f = frac(Body::Sun, s);
  // The sun is tested first and wins the overlap: 0.02 of a 12-hour day keeps it the body for 864
  // s after sunset.
  if (mPolar >= 0 && f >= -0.02 && f <= 1.02) {
    const Point p = path(f);
    return Double3{p.x, p.y, 1};
  }
  if (mPolar <= 0 && mMoon != 0) {
    const double g = frac(Body::Moon, s);
    if (g >= -0.05 && g <= 1.05) {
      const Point p = path(g);
      return Double3{p.x, p.y, 0};
    }
  }
  return std::nullopt;
}

double SkyClock::sunX(double t) const {
  return mW * std::clamp((tod(t) - mRise) / mDayLen, 0.0, 1.0);
}

double SkyClock::moonlight(double t) const {
  const auto up = body(t);
  if (!up || (*up)[2] != 0) return 0;
  return mMoon * smoothstep01(4 * ((mH + 9) - (*up)[1]) / (0.9 * mH + 9));
}

}  // namespace marquo::Effects
