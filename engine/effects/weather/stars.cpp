/*
 * Places stars on lattice dots once, then computes their twinkle and flare from the frame's time.
 * The constructor turns each star into one dot or a seven-dot cross, and xf and col look up the
 * star through the dot's index i. For each frame fill has to run before col, which reads the
 * flaring star and its strength from the Frame.
 */
#include "engine/effects/weather/stars.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/effects/particles.h"
#include "engine/effects/weather/tables.h"

namespace marquo::Weather {
namespace {

constexpr double PI = std::numbers::pi;

}  // namespace

Stars::Stars(const Board& board, SeededRandom& random, std::vector<int>& kindOf) : mBoard(board) {
  const Tables& tb = tables();
  const Mesh& mesh = board.mesh;
  const int n = Effects::count(60, board.ar);
  for (int i = 0; i < n; ++i) {
    const double r1 = random.next(), r2 = random.next(), r3 = random.next();
    const double r4 = random.next(), r5 = random.next(), r6 = random.next();
    // The row comes first because the column is looked up within it. The factor 0.92 keeps stars
    // off the lowest part of the board.
    const long row = mesh.rowOf(r1 * 0.92 * board.h);
    const Double2 at = mesh.at(row, mesh.col(r2 * board.w, row));
    mStars.push_back({at[0], at[1], 0.2 + 0.5 * r3, 2 * PI * r4, static_cast<int>(3 * r5), 0.35 + 0.45 * r6});
    if (hash3(i, 37, 1) < 0.15) {
      // A small cross: the crystal of seven dots, its centre brighter.
      for (const CrystalDot& dot : tb.CRYSTAL[1]) {
        // Only the pattern's positions are used; these weights replace the table's.
        const bool centre = dot.row == 0 && dot.half == 0;
        mDots.push_back({i, dot.half * board.p() / 2, dot.row * board.dy(), centre ? 1.25 : 0.5});
      }
    } else {
      mDots.push_back({i, 0, 0, 1.0});
    }
  }
  kindOf.insert(kindOf.end(), mDots.size(), board.led);
}

void Stars::fill(Frame& frame) const {
  // In each 8-second window one star (four times in five) brightens up to twice for 1.2 s.
  const double t = frame.t;
  const double n = std::floor(t / 8);
  // The start offset is scaled by 6.8 so that a 1.2 s flare fits its 8 s window. At t = 20, n is
  // 2; a hash of 0.5 starts the flare at 16 + 3.4 = 19.4, so v is 0.5, the peak.
  const double v = (t - 8 * n - 6.8 * hash3(n, 51, 1)) / 1.2;
  // No dot has star index -1, so this means no flare.
  frame.flareStar = -1;
  frame.flare = 1;
  if (v >= 0 && v <= 1 && hash3(n, 51, 3) < 0.8) {
    const double s = std::sin(PI * v);
    frame.flareStar = static_cast<int>(static_cast<double>(mStars.size()) * hash3(n, 51, 2));
    frame.flare = 1 + s * s;
  }
}

Float4 Stars::xf(int j, const Frame& frame) const {
  if (frame.wt[0] + frame.wt[1] <= 0.001) return HIDE;
  const Dot& dot = mDots[static_cast<std::size_t>(j)];
  const Star& star = mStars[static_cast<std::size_t>(dot.i)];
  return mBoard.dot(star.x + dot.ox, star.y + dot.oy);
}

Float4 Stars::col(int j, const Frame& frame) const {
  const double open = frame.wt[0] + frame.wt[1];
  if (open <= 0.001) return HIDE;
  const Dot& dot = mDots[static_cast<std::size_t>(j)];
  const Star& star = mStars[static_cast<std::size_t>(dot.i)];
  const double boost = dot.i == frame.flareStar ? frame.flare : 1;
  const double depth = 0.6 + 0.22 * (1 - frame.ml);
  // Maps f from 0.2...0.7 to 0.2...0.667 cycles a second.
  const double rate = 0.2 + 0.467 * 2 * (star.f - 0.2);
  // Without a flare this swings between 1 - depth and 1, so at ml 0 a star dims to 0.18 and at ml
  // 1 only to 0.4.
  const double tw =
      ((0.5 + 0.5 * std::sin(star.phase + 2 * PI * rate * frame.t)) * depth + (1 - depth)) * boost;
  const double alpha =
      std::min(1.0, mBoard.vfade(star.y) * (dot.weight * star.b * std::pow(1 - frame.ml, 1.5) *
                                            (1 - frame.L.day) * open * frame.L.night * 0.62 * tw));
  return Effects::rgba(tables().starTints[static_cast<std::size_t>(star.c)], alpha);
}

}  // namespace marquo::Weather
