#pragma once
// Rain of the weather layer: streaks of LED dots in three layers, back to front, that fall
// diagonally along the staggered lattice (half a pitch to the right per row), each drop on a
// new column for every pass, and two droplets that jump out where each front drop lands.
#include <array>
#include <vector>

#include "engine/content/seeded_random.h"
#include "engine/effects/weather/board.h"
#include "engine/effects/weather/frame.h"

namespace marquo::Weather {

class Rain {
 public:
  // Draws one phase per drop from `random`, layer by layer, and appends the LED kind twice per
  // streak segment and once per splash droplet to `kindOf`.
  Rain(const Board& board, SeededRandom& random, std::vector<int>& kindOf);

  // One segment of a drop's streak: its layer, the drop's phase and the segment's place.
  struct Entry {
    int d = 0;
    double p0 = 0;
    int seg = 0;
    int drop = 0;  // the drop it belongs to
  };

  int streaks() const { return 2 * static_cast<int>(mEntries.size()); }
  int splashes() const { return static_cast<int>(mSplash.size()); }
  int drops() const { return static_cast<int>(mFirsts.size()); }
  const std::vector<Entry>& entries() const { return mEntries; }
  long top() const { return mTop; }
  long bottom() const { return mBottom; }

  // The head of a drop of layer d at t: its fractional row and the pass it is on.
  struct Head {
    double row = 0;
    double cycle = 0;
  };
  Head head(int d, double p0, double t) const;
  // The column a drop (by its first entry's index) starts its pass on, left of the board by
  // as much as the streak drifts right on its way down.
  double column(int i0, int d, double cycle) const;
  // Every drop's head and column at the frame's time.
  void fill(Frame& frame) const;

  Float4 streakXf(int j, const Frame& frame) const;
  Float4 streakCol(int j, const Frame& frame) const;
  Float4 splashXf(int j, const Frame& frame) const;
  Float4 splashCol(int j, const Frame& frame) const;

 private:
  // Seconds since splash droplet j's front drop last passed the bottom row, and the column
  // it passed it on.
  struct Landing {
    double secs = 0;
    double column = 0;
  };
  Landing landing(int j, const Frame& frame) const;

  const Board& mBoard;
  std::vector<Entry> mEntries;
  std::vector<int> mSplash;  // per droplet, the first entry of its front drop
  std::vector<int> mFirsts;  // per drop, its first entry
  long mTop = 0, mBottom = 0, mRows = 0;
};

}  // namespace marquo::Weather
