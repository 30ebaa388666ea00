#pragma once
// The LED stars of a clear night: fixed dots of the lattice, some of them small seven-dot
// crosses, each twinkling at its own rate, with one star now and then flaring. They show on
// clear and partly clear nights and fade with dawn, moonlight and clouds coming in.
#include <vector>

#include "engine/content/seeded_random.h"
#include "engine/effects/weather/board.h"
#include "engine/effects/weather/frame.h"

namespace marquo::Weather {

class Stars {
 public:
  // Draws six numbers per star from `random` and appends the LED kind once per dot.
  Stars(const Board& board, SeededRandom& random, std::vector<int>& kindOf);

  struct Star {
    double x = 0, y = 0;  // a lattice dot
    double f = 0;         // twinkle rate parameter, 0.2...0.7
    double phase = 0;
    int c = 0;     // tint
    double b = 0;  // brightness, 0.35...0.8
  };
  struct Dot {
    int i = 0;
    double ox = 0, oy = 0;
    double weight = 1;
  };

  int count() const { return static_cast<int>(mDots.size()); }
  const std::vector<Star>& stars() const { return mStars; }
  const std::vector<Dot>& dots() const { return mDots; }

  // Which star flares at the frame's time, and by how much.
  void fill(Frame& frame) const;

  Float4 xf(int j, const Frame& frame) const;
  Float4 col(int j, const Frame& frame) const;

 private:
  const Board& mBoard;
  std::vector<Star> mStars;
  std::vector<Dot> mDots;
};

}  // namespace marquo::Weather
