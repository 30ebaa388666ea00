/*
 * Joins the stages into one run of instances and keeps the frame they read. A call for an instance
 * first brings the cached frame to time t, then goes to the stage whose range holds the index,
 * with the index counted from that stage's start.
 */
#include "engine/effects/weather/program.h"

#include <algorithm>

namespace marquo::Weather {

// Stages are built in the order the class declares them, and each appends to mKindOf or draws from
// mRandom as it goes. The ranges below must follow that same order, or an index would reach a
// stage that does not match its kind.
Program::Program(const Geo& geo, const Baked& baked, int base, const WeatherPlan& plan, const SkyInputs& sky)
    : mBoard(geo, baked, base),
      mPlan(plan),
      mSky(sky),
      mClouds(mBoard, mKindOf),
      mRain(mBoard, mRandom, mKindOf),
      mBolts(mBoard, mClouds, mPlan, mKindOf),
      mSnow(mBoard, mRandom, mKindOf),
      mStars(mBoard, mRandom, mKindOf) {
  mRanges.rain = mClouds.count();
  mRanges.splash = mRanges.rain + mRain.streaks();
  mRanges.bolt = mRanges.splash + mRain.splashes();
  mRanges.snow = mRanges.bolt + BOLT_DOTS;
  mRanges.stars = mRanges.snow + mSnow.count();
  mRanges.end = mRanges.stars + mStars.count();
  // Room for every flake, so that filling a frame never allocates.
  mFrame.flakes.reserve(static_cast<std::size_t>(mSnow.flakes()));
  mFrame.rings.reserve(static_cast<std::size_t>(mSnow.turningDots()));
  mFrame.drops.reserve(static_cast<std::size_t>(mRain.drops()));
}

const Frame& Program::frameAt(double t) {
  Frame& f = mFrame;
  // The empty frame holds NaN, which equals nothing, so the first call fills it.
  if (f.t == t) return f;
  // Set before the stages run, since Rain::fill reads the time from the frame.
  f.t = t;
  f.wt = mPlan.weights(t);
  f.L = mSky.light(t);
  f.s = mSky.body(t);
  f.ml = 0;
  if (f.s && (*f.s)[2] < 0.5) {
    // The moon's light: none with the moon at y = h + 9, full a quarter of its arc higher.
    const double h = mBoard.h;
    f.ml = mSky.moon * Effects::smoothstep01(4 * (h + 9 - (*f.s)[1]) / (0.9 * h + 9));
  }
  if (f.wt[4] > 0.001) {
    mSnow.fill(f);
  } else {
    f.flakes.clear();
    f.rings.clear();
  }
  // Rain tests the same 0.001 before it indexes drops, so the two limits have to change together.
  if (f.wt[3] > 0.001) {
    mRain.fill(f);
  } else {
    f.drops.clear();
  }
  f.sunX = mSky.sunX(t);
  f.tones = Clouds::tones(f.wt, f.L.day, f.ml);
  const auto bolt = mBolts.boltAt(t);
  f.bolt = bolt ? bolt->strike : nullptr;
  f.boltS = bolt ? bolt->s : 0;
  mStars.fill(f);
  return f;
}

Float4 Program::evaluate(int i, double t, Want want) {
  const Frame& f = frameAt(t);
  const Ranges& r = mRanges;
  const bool xf = want == Want::Transform;
  // The ranges ascend, so the first bound above i names the stage, and an empty stage is passed
  // over.
  if (i < 0 || i >= r.end) return HIDE;
  if (i < r.rain) return xf ? mClouds.xf(i, f, t) : mClouds.col(i, f, t);
  if (i < r.splash) return xf ? mRain.streakXf(i - r.rain, f) : mRain.streakCol(i - r.rain, f);
  if (i < r.bolt) return xf ? mRain.splashXf(i - r.splash, f) : mRain.splashCol(i - r.splash, f);
  if (i < r.snow) return xf ? mBolts.xf(i - r.bolt, f) : mBolts.col(i - r.bolt, f);
  if (i < r.stars) return xf ? mSnow.xf(i - r.snow, f) : mSnow.col(i - r.snow, f);
  return xf ? mStars.xf(i - r.stars, f) : mStars.col(i - r.stars, f);
}

}  // namespace marquo::Weather
