#pragma once
// Lightning bolts of the weather layer: on each flash of the timetable (flash.h) a bolt of up
// to 18 LED dots grows down from the lowest cloud over a random point, leaning to one side,
// jogging sideways now and then and forking once halfway down. A bolt is built once per flash
// into a single-entry cache and shown for its first 0.27 seconds.
#include <limits>
#include <optional>
#include <vector>

#include "engine/content/weather.h"
#include "engine/effects/weather/board.h"
#include "engine/effects/weather/clouds.h"
#include "engine/effects/weather/frame.h"

namespace marquo::Weather {

// The most dots a bolt shows.
inline constexpr int BOLT_DOTS = 18;

// One dot of a bolt: its centre and the reveal step (1...3) at which it lights.
struct BoltDot {
  double x = 0, y = 0;
  int step = 1;
};

// One lightning bolt: the flash slot it was built for (NaN when none yet), its dots, the place
// of the cloud it leaves (-1 when no bolt could be grown) and its first dot.
struct Strike {
  double k = std::numeric_limits<double>::quiet_NaN();
  std::vector<BoltDot> dots;
  int place = -1;
  Double2 top{0, 0};
};

class Bolts {
 public:
  // Appends the LED kind once per bolt dot to `kindOf`.
  Bolts(const Board& board, const Clouds& clouds, const WeatherPlan& plan, std::vector<int>& kindOf);

  // The bolt of flash slot k; rebuilt only when a different slot is asked for, so the time
  // only matters for the slot's first call (where the clouds are then).
  const Strike& strikeFor(double k, double t);
  // The bolt showing at t and the seconds into its flash: only with lightning allowed, during
  // a flash, while it rains, and when the slot's bolt found a cloud to leave.
  struct Showing {
    const Strike* strike = nullptr;
    double s = 0;
  };
  std::optional<Showing> boltAt(double t);

  // Dot j of the bolt showing in the frame.
  Float4 xf(int j, const Frame& frame) const;
  Float4 col(int j, const Frame& frame) const;

 private:
  bool grow(double k, int attempt, int steps, long limit, int mainDir, const std::array<double, 8>& wt,
            double t);

  const Board& mBoard;
  const Clouds& mClouds;
  WeatherPlan mPlan;
  Strike mStrike;
};

}  // namespace marquo::Weather
