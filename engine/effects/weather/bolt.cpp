#include "engine/effects/weather/bolt.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/particles.h"
#include "engine/effects/weather/flash.h"

namespace marquo::Weather {
namespace {

// A bolt tries this many random points before it gives up for its flash.
constexpr int ATTEMPTS = 8;
// The bolt's fork has three dots.
constexpr int FORK_DOTS = 3;

// Which dots have lit s seconds into the flash: the bolt grows in three steps over 0.15 s,
// goes dark for 50 ms and flashes once more, whole, from 0.2 to 0.27 s.
double revealed(double s) {
  if (s < 0.034) return 1.01;
  if (s < 0.067) return 2.01;
  if (s < 0.15) return 3.01;
  if (s < 0.2) return 0.01;
  if (s < 0.27) return 3.01;
  return 0.01;
}

double brightness(double s) {
  if (s < 0.15) return 1;
  if (s >= 0.2 && s < 0.27) return 0.7;
  return 0;
}

}  // namespace

Bolts::Bolts(const Board& board, const Clouds& clouds, const WeatherPlan& plan, std::vector<int>& kindOf)
    : mBoard(board), mClouds(clouds), mPlan(plan) {
  kindOf.insert(kindOf.end(), BOLT_DOTS, board.led);
  // The most a bolt can gather before it is cut to BOLT_DOTS: a dot and a jog per row, and
  // the fork. Reserved once so that rebuilding a bolt never allocates.
  mStrike.dots.reserve(2 * 13 + FORK_DOTS);
}

const Strike& Bolts::strikeFor(double k, double t) {
  if (mStrike.k == k) return mStrike;
  mStrike.k = k;
  mStrike.dots.clear();
  mStrike.place = -1;
  const std::array<double, 8> wt = mPlan.weights(t);
  const int steps = static_cast<int>(9 + 5 * hash3(k, 13, 20));
  // The lowest row a bolt may reach.
  const long limit = std::lround((0.27 * mBoard.h - mBoard.cy()) / mBoard.dy());
  const int mainDir = hash3(k, 13, 21) < 0.5 ? -1 : 1;
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    if (grow(k, attempt, steps, limit, mainDir, wt, t)) break;
  }
  return mStrike;
}

bool Bolts::grow(double k, int attempt, int steps, long limit, int mainDir, const std::array<double, 8>& wt,
                 double t) {
  const Tables& tb = tables();
  const double x = (hash3(k, 13, attempt) * 0.8 + 0.1) * mBoard.w;
  // The lowest base of a thick middle or near cloud in the upper sky over x.
  const Puff* from = nullptr;
  double lowest = -4;
  for (const Puff& puff : mClouds.puffs()) {
    const Place& place = tb.PLACES[static_cast<std::size_t>(puff.p)];
    if (place.L <= 0 || place.y >= 0.35 || Clouds::cover(puff.p, wt) <= 0.5) continue;
    const Double2& size = tb.SIZE[static_cast<std::size_t>(puff.m.s)];
    if (std::abs(x - (mClouds.driftX(place, t) + puff.m.dx)) >= 0.32 * size[0]) continue;
    const double base = mClouds.rowY(place) + puff.m.dy + 0.4 * size[1];
    if (base > lowest) {
      lowest = base;
      from = &puff;
    }
  }
  if (!from) return false;

  const Mesh& mesh = mBoard.mesh;
  const long r0 = mesh.rowOf(lowest) + 1;
  long col = mesh.col(x, r0);
  const long n = std::min<long>(steps, limit - r0 + 1);
  if (n <= 4) return false;

  mStrike.place = from->p;
  mStrike.top = mesh.at(r0, col);
  const auto add = [&](long row, long column, int step) {
    const Double2 at = mesh.at(row, column);
    mStrike.dots.push_back({at[0], at[1], step});
  };
  int dir = mainDir;
  for (long i = 0; i < n; ++i) {
    const long row = r0 + i;
    const int step = static_cast<int>(1 + (3 * i) / n);
    add(row, col, step);
    if (i == n / 2) {
      // The fork runs down the lattice toward the side opposite the bolt's lean.
      long forkRow = row, forkCol = col;
      for (int f = 0; f < FORK_DOTS; ++f) {
        if (mainDir == -1 && Mesh::odd(forkRow)) forkCol += 1;
        if (mainDir == 1 && !Mesh::odd(forkRow)) forkCol -= 1;
        forkRow += 1;
        add(forkRow, forkCol, 3);
      }
    }
    const auto id = static_cast<double>(i);
    if (i > 0 && hash3(k, 17, id) < 0.14) {
      col += dir;
      add(row, col, step);  // a sideways jog
    }
    dir = hash3(k, 19, id) < 0.72 ? mainDir : -mainDir;
    // A diagonal step down-left or down-right on the staggered lattice.
    if (Mesh::odd(row) && dir == 1) col += 1;
    if (!Mesh::odd(row) && dir == -1) col -= 1;
  }
  if (mStrike.dots.size() > BOLT_DOTS) mStrike.dots.resize(BOLT_DOTS);
  return true;
}

std::optional<Bolts::Showing> Bolts::boltAt(double t) {
  if (!mPlan.bolt) return std::nullopt;
  const std::optional<Flash> flash = strikeAt(t);
  if (!flash) return std::nullopt;
  if (mPlan.weights(t)[3] <= 0.001) return std::nullopt;  // lightning only while it rains
  const Strike& strike = strikeFor(flash->k, t);
  if (strike.dots.empty()) return std::nullopt;
  return Showing{&strike, flash->s};
}

Float4 Bolts::xf(int j, const Frame& frame) const {
  if (!frame.bolt) return HIDE;
  const auto& dots = frame.bolt->dots;
  if (j >= static_cast<int>(dots.size())) return HIDE;
  const BoltDot& dot = dots[static_cast<std::size_t>(j)];
  if (dot.step > revealed(frame.boltS)) return HIDE;
  return mBoard.dot(dot.x, dot.y);
}

Float4 Bolts::col(int j, const Frame& frame) const {
  if (!frame.bolt) return HIDE;
  const Tables& tb = tables();
  const double along = static_cast<double>(j) / static_cast<double>(frame.bolt->dots.size());
  return Effects::rgba(mix3(tb.BOLT, tb.BOLT_TIP, along), frame.wt[3] * brightness(frame.boltS));
}

}  // namespace marquo::Weather
