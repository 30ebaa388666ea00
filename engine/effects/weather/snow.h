#pragma once
// Snow of the weather layer: flakes in three size classes whose centres drift, sway and fall
// freely across the board, each a crystal of LED dots. Since a centre moves freely, every
// crystal dot is split between the four lattice dots around it; the two outer rings of the big
// crystals turn with their flake, each ring dot split between the two ring points it lies
// between (so a turning dot has eight shares).
#include <vector>

#include "engine/content/seeded_random.h"
#include "engine/effects/weather/board.h"
#include "engine/effects/weather/frame.h"

namespace marquo::Weather {

class Snow {
 public:
  // Draws five numbers per flake from `random` and appends the LED kind once per share.
  Snow(const Board& board, SeededRandom& random, std::vector<int>& kindOf);

  struct Flake {
    double x0 = 0, y0 = 0;    // start position
    double ph1 = 0, ph2 = 0;  // sway and spin phase, glint phase
    double fr = 0;            // sway frequency, Hz
    double hs = 0;            // spin choice: rocking below 0.5, steady turning above
    int cls = 0;              // size class 0...2
  };
  // One crystal dot of a flake, with its ring and start direction when it turns.
  struct Dot {
    int f = 0;
    int row = 0, half = 0;
    double weight = 1;
    bool turning = false;
    int ring = 0, dir = 0;
    int turn = -1;  // its index among the turning dots, -1 for a still dot
  };
  // One share of a dot: 0...3 its four lattice corners; 4...7 the corners of the ring point
  // after it (turning dots only).
  struct Share {
    int e = 0;
    int q = 0;
  };

  int count() const { return static_cast<int>(mShares.size()); }
  int flakes() const { return static_cast<int>(mFlakes.size()); }
  int turningDots() const { return static_cast<int>(mTurning.size()); }
  const std::vector<Flake>& flakeList() const { return mFlakes; }

  // The centre of flake f at t, wrapped onto the board with 20 px to spare.
  Double2 flakeAt(int f, double t) const;
  // How far flake f has turned at t, radians.
  double spin(int f, double t) const;
  // Every flake's centre, turn, glint and lattice corners, and every turning dot's place on
  // its ring, at the frame's time.
  void fill(Frame& frame) const;

  // Where share j lights its lattice dot in the frame, with what share of the dot and how
  // bright that share makes it (gamma of the share).
  struct Lit {
    double x = 0, y = 0, weight = 0, bright = 0;
  };
  Lit lit(int j, const Frame& frame) const { return place(mShares[static_cast<std::size_t>(j)], frame); }
  const Share& share(int j) const { return mShares[static_cast<std::size_t>(j)]; }
  const Dot& dot(int e) const { return mDots[static_cast<std::size_t>(e)]; }

  Float4 xf(int j, const Frame& frame) const;
  Float4 col(int j, const Frame& frame) const;

 private:
  Lit place(const Share& share, const Frame& frame) const;

  const Board& mBoard;
  std::vector<Flake> mFlakes;
  std::vector<Dot> mDots;
  std::vector<int> mTurning;  // the turning dots, by index into mDots
  std::vector<Share> mShares;
};

}  // namespace marquo::Weather
