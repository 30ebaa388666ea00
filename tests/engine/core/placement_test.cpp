#include "engine/core/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace marquo {
namespace {

struct Board {
  FrameState st;
  Geometry g;
};

// A still sign on a 1000 × 500 point board at scale 2, laid 200 × 100 points.
Board board() {
  Board b;
  Block block;
  block.twinkle = Twinkle::Off;
  block.effect = EffectKey::None;
  b.st.block = block;
  b.st.textDrift = false;
  b.st.t = 100;
  b.g.pitch = 5;
  b.g.laid.w = 200;
  b.g.laid.h = 100;
  b.g.laid.cy = 50;
  return b;
}

Placement at(const Board& b) {
  return Placement::of(b.st, b.g, 1000, 500, 2, {2000, 1000});
}

TEST(Placement, LatticeRowsAreRoundedOnlyForWholeDotSpacings) {
  Board b = board();
  b.g.pitch = 11.004 / 1.075 / 2;
  EXPECT_FLOAT_EQ(at(b).dy, 10);
  b.g.pitch = 11.3 / 1.075 / 2;
  EXPECT_NEAR(at(b).dy, 9.7858, 1e-4);
  // Half the 2000 × 1000 pixel view is 88.5 dots of 11.3 across and 51.1 rows of 9.7858 down:
  // 89 and 52 dots each side of the middle, and two more overhanging each edge.
  const Placement p = at(b);
  EXPECT_EQ(p.columns, 182);
  EXPECT_EQ(p.rows, 108);
}

TEST(Placement, OrbitStandsForFiveMinutesThenStepsEachMinute) {
  Board b = board();
  for (double t : {100.0, 300.0, 359.0}) {
    b.st.t = t;
    EXPECT_EQ(at(b).orbitX, 0) << t;
    EXPECT_EQ(at(b).orbitY, 0) << t;
  }
  b.st.t = 360;
  const Placement moved = at(b);
  EXPECT_TRUE(moved.orbitX != 0 || moved.orbitY != 0);
  // Whole pixels on a circle of half a pitch through the rest position.
  EXPECT_EQ(moved.orbitX * 2, std::round(moved.orbitX * 2));
  EXPECT_LE(std::hypot(moved.orbitX * 2 - 5, moved.orbitY * 2), 5.8);
}

// A twinkle or an effect the engine does not know lights nothing more, but the sign fades in as
// an animated one does.
TEST(Placement, UnknownTwinklesAndEffectsFadeIn) {
  const std::function<void(Block&)> changes[] = {
      [](Block& block) { block.twinkle = WireEnum<Twinkle>::read("glow"); },
      [](Block& block) { block.effect = WireEnum<EffectKey>::read("lava"); },
      [](Block& block) { block.effect = WireEnum<EffectKey>::read(""); },
  };
  for (const auto& change : changes) {
    Board b = board();
    b.st.t = 0.6;
    change(*b.st.block);
    EXPECT_DOUBLE_EQ(at(b).fade, 0.5) << b.st.block->twinkle.text() << " " << b.st.block->effect.text();
  }
}

TEST(Placement, MotionFadeAndPlaces) {
  Board b = board();
  b.st.t = 0.6;
  EXPECT_EQ(at(b).fade, 1);  // a still sign shows at once
  b.st.block->twinkle = Twinkle::Pulse;
  EXPECT_DOUBLE_EQ(at(b).fade, 0.5);  // anything animated fades in over 1.2 seconds

  // A swing at the bottom right keeps its right edge one amplitude inside the margin.
  b.g.motion = Motion{30, 4, true};
  b.st.place.now = 1;
  b.st.cue = b.st.t;  // cos(0): the full amplitude
  const Placement swing = at(b);
  EXPECT_DOUBLE_EQ(swing.X + 200, 1000 - 35);
  EXPECT_DOUBLE_EQ(swing.Y, 500 - 35 - 100);

  // A slide crosses the whole width at every place but keeps the place's height.
  b.g.motion = Motion{300, 10, false};
  b.st.place.now = 2;
  b.st.cue = b.st.t - 2.5;  // a quarter of the pass: amp − 2 amp × 0.25
  const Placement slide = at(b);
  EXPECT_DOUBLE_EQ(slide.X, 1000 / 2.0 - 100 + 150);
  EXPECT_DOUBLE_EQ(slide.Y, 35);

  // Still text drifts by whole pixels.
  b.g.motion = Motion{};
  b.st.textDrift = true;
  b.st.t = 150;
  const Placement drift = at(b);
  EXPECT_NE(drift.driftX, 0);
  EXPECT_EQ(drift.driftX * 2, std::round(drift.driftX * 2));
}

}  // namespace
}  // namespace marquo
