#pragma once
// The weather layer's per-time cache: everything that all instances of one frame share,
// evaluated once per engine time and overwritten when another time is asked for. Owned by one
// build and used only from the thread that encodes its frames.
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "engine/effects/sky/sky_weather.h"
#include "engine/effects/vectors.h"

namespace marquo::Weather {

struct Strike;

// One of the four lattice dots around a free point, its share of the point, and the share's
// brightness (gamma of the share).
struct Corner {
  double x = 0, y = 0;
  double weight = 0;
  double bright = 0;
};

// A snowflake at the frame's time: its centre, its turn (radians), its glint, and the four
// lattice dots its centre is split between.
struct FlakeAt {
  double x = 0, y = 0;
  double spin = 0;
  double sparkle = 0;
  std::array<Corner, 4> corners{};
};

// A turning crystal dot at the frame's time: the ring point it has passed (0 ... ring length)
// and how far it is on to the next, with the brightness of both shares.
struct RingAt {
  int g0 = 0;
  double u = 0;
  double brightHere = 0;  // gamma(1 - u)
  double brightNext = 0;  // gamma(u)
};

// The cloud colours of the frame's weather and light, before each puff's own adjustments:
// the body colour, each puff layer's own colour (body, belly, base, rim), the base colour the
// lower puffs darken toward, and the horizon colour far clouds melt into.
struct CloudTones {
  Double3 body{};
  std::array<Double3, 4> own{};
  Double3 base{};
  Double3 hor{};
};

// A raindrop at the frame's time: its head's fractional row, the pass it is on and the column
// that pass started on.
struct DropAt {
  double row = 0;
  double cycle = 0;
  double column = 0;
};

struct Frame {
  double t = std::numeric_limits<double>::quiet_NaN();  // the time held; NaN when empty
  std::array<double, 8> wt{};                           // weather weights
  Light L{};                                            // day, dusk, night
  std::optional<Double3> s;                             // the sun (flag 1) or moon (flag 0)
  double ml = 0;                                        // moonlight 0...1
  std::vector<FlakeAt> flakes;                          // every snowflake while it snows, else none
  std::vector<RingAt> rings;                            // every turning crystal dot, with the flakes
  std::vector<DropAt> drops;                            // every raindrop while it rains, else none

  // Derived once per frame from the above.
  double sunX = 0;
  CloudTones tones;
  const Strike* bolt = nullptr;  // the bolt showing, if any
  double boltS = 0;              // seconds into its flash
  int flareStar = -1;            // the star flaring now, -1 when none
  double flare = 1;              // its boost
};

}  // namespace marquo::Weather
