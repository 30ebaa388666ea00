#pragma once
// The weather layer's clouds: banks of puffs at the 31 places of the board, each puff drawn in
// four parts (body, lit belly, base band, rim) that drift by depth, show by the weather's
// cover, clear around the sun and moon, and take their colours from the weather, the light,
// the sun, the moon and lightning. Also the cloud cover at a point (`shade`) and the ground
// colours of the sky gradient.
#include <array>
#include <vector>

#include "engine/content/weather.h"
#include "engine/effects/weather/board.h"
#include "engine/effects/weather/frame.h"
#include "engine/effects/weather/layer.h"
#include "engine/effects/weather/tables.h"

namespace marquo::Weather {

// One puff of a placed bank: its place, its member, and its depth within the bank (0 the
// bank's top puff, 1 its lowest).
struct Puff {
  int p = 0;
  Member m;
  double front = 1;
};

class Clouds {
 public:
  // Lays out the puffs of every place and appends their four kinds each to `kindOf`.
  Clouds(const Board& board, std::vector<int>& kindOf);

  // 4 instances a puff.
  int count() const { return static_cast<int>(mPuffs.size()) * PUFF_LAYERS; }
  const std::vector<Puff>& puffs() const { return mPuffs; }

  // Drift of a place: rightwards by depth, wrapping with 220 px to spare on both sides.
  double driftX(const Place& place, double t) const;
  // The place's row, moved clear of the text's keep-out boxes.
  double rowY(const Place& place) const;
  // How much of place p shows in weather wt.
  static double cover(int p, const std::array<double, 8>& wt);
  // How much of place p is removed at (x, y) around the frame's sun or moon.
  double clearing(int p, double x, double y, const Frame& frame) const;

  Float4 xf(int i, const Frame& frame, double t) const;
  Float4 col(int i, const Frame& frame, double t) const;

  // The cloud cover 0...1 at (x, y) and t: the densest middle or near cloud there.
  double shade(double x, double y, double t, const WeatherPlan& plan) const;

  // The cloud colours of a frame.
  static CloudTones tones(const std::array<double, 8>& wt, double day, double ml);

 private:
  Double2 anchor(const Puff& puff, double t) const;

  const Board& mBoard;
  std::vector<Puff> mPuffs;
};

}  // namespace marquo::Weather
