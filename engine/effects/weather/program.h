#pragma once
// One build of the weather layer: its board, its stages in instance order, and the frame cache
// that every instance of a frame reads. Not copyable: its stages keep references to its board
// and clouds.
#include <vector>

#include "engine/content/seeded_random.h"
#include "engine/content/weather.h"
#include "engine/effects/sky/sky_weather.h"
#include "engine/effects/weather/board.h"
#include "engine/effects/weather/bolt.h"
#include "engine/effects/weather/clouds.h"
#include "engine/effects/weather/frame.h"
#include "engine/effects/weather/rain.h"
#include "engine/effects/weather/snow.h"
#include "engine/effects/weather/stars.h"

namespace marquo::Weather {

// The one generator of the layer's random layout: rain phases, then flakes, then stars.
inline constexpr std::uint32_t SEED = 29;

class Program {
 public:
  Program(const Geo& geo, const Baked& baked, int base, const WeatherPlan& plan, const SkyInputs& sky);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const std::vector<int>& kindOf() const { return mKindOf; }

  // The frame of time t, filled once per time value.
  const Frame& frameAt(double t);
  // Instance i's transform and colour at t; HIDE outside the layer.
  Float4 xf(int i, double t) { return evaluate(i, t, Want::Transform); }
  Float4 col(int i, double t) { return evaluate(i, t, Want::Colour); }
  double shade(double x, double y, double t) const { return mClouds.shade(x, y, t, mPlan); }

  // Where each stage's instances begin (and the count at the end).
  struct Ranges {
    int rain = 0, splash = 0, bolt = 0, snow = 0, stars = 0, end = 0;
  };
  const Ranges& ranges() const { return mRanges; }

  const Board& board() const { return mBoard; }
  const Clouds& clouds() const { return mClouds; }
  const Rain& rain() const { return mRain; }
  Bolts& bolts() { return mBolts; }
  const Snow& snow() const { return mSnow; }
  const Stars& stars() const { return mStars; }

 private:
  enum class Want { Transform, Colour };
  Float4 evaluate(int i, double t, Want want);

  Board mBoard;
  WeatherPlan mPlan;
  SkyInputs mSky;
  std::vector<int> mKindOf;
  SeededRandom mRandom = SeededRandom::init(SEED);
  Clouds mClouds;
  Rain mRain;
  Bolts mBolts;
  Snow mSnow;
  Stars mStars;
  Ranges mRanges;
  Frame mFrame;
};

}  // namespace marquo::Weather
