#include "engine/effects/weather/rain.h"

#include <cmath>

#include "engine/effects/particles.h"
#include "engine/effects/weather/tables.h"

namespace marquo::Weather {
namespace {

// Drops per unit of area ratio, back to front.
constexpr std::array<double, 3> DROPS{60, 40, 24};
constexpr int FRONT = 2;
// A splash lasts 0.24 s in three phases: (rows up, half-pitches out).
constexpr double SPLASH_PHASE = 0.08;
constexpr std::array<std::array<int, 2>, 3> SPLASH_STEP{{{1, 1}, {2, 2}, {1, 3}}};

}  // namespace

Rain::Rain(const Board& board, SeededRandom& random, std::vector<int>& kindOf) : mBoard(board) {
  const Tables& tb = tables();
  const double cy = board.cy(), dy = board.dy();
  // From the row just above the board to the last row whose dots sit at least 0.4 row above
  // the lower edge.
  mTop = std::lround((-6 - cy) / dy) - 1;
  const long r = std::lround((board.h - cy) / dy);
  mBottom = cy + static_cast<double>(r) * dy > board.h - 0.4 * dy ? r - 1 : r;
  mRows = mBottom - mTop;

  for (int d = 0; d < 3; ++d) {
    const int drops = Effects::count(DROPS[static_cast<std::size_t>(d)], board.ar);
    const int segs = tb.DROP[static_cast<std::size_t>(d)].segs;
    for (int i = 0; i < drops; ++i) {
      const double p0 = random.next();
      const int drop = static_cast<int>(mFirsts.size());
      mFirsts.push_back(static_cast<int>(mEntries.size()));
      for (int seg = 0; seg < segs; ++seg) mEntries.push_back({d, p0, seg, drop});
      if (d == FRONT) mSplash.insert(mSplash.end(), {mFirsts.back(), mFirsts.back()});
    }
  }
  kindOf.insert(kindOf.end(), 2 * mEntries.size(), board.led);
  kindOf.insert(kindOf.end(), mSplash.size(), board.led);
}

Rain::Head Rain::head(int d, double p0, double t) const {
  const Drop& drop = tables().DROP[static_cast<std::size_t>(d)];
  // A pass runs from the row above the board to 2 segs rows past the bottom, so that the whole
  // streak leaves before the drop starts again.
  const double e = static_cast<double>(mRows + 2 * drop.segs);
  const double c = t * drop.speed + p0 * e;
  const double cycle = std::floor(c / e);
  return {static_cast<double>(mTop) + (c - e * cycle), cycle};
}

double Rain::column(int i0, int d, double cycle) const {
  const double m = mBoard.w / mBoard.p();
  const double c = static_cast<double>(mRows) * 0.5 + 4;
  return std::floor(hash3(i0, cycle, d + 5) * (m + c) - c - 0.5 * m);
}

void Rain::fill(Frame& frame) const {
  frame.drops.resize(mFirsts.size());
  for (std::size_t i = 0; i < mFirsts.size(); ++i) {
    const int first = mFirsts[i];
    const Entry& entry = mEntries[static_cast<std::size_t>(first)];
    const Head at = head(entry.d, entry.p0, frame.t);
    frame.drops[i] = {at.row, at.cycle, column(first, entry.d, at.cycle)};
  }
}

Float4 Rain::streakXf(int j, const Frame& frame) const {
  if (!(frame.wt[3] > 0.001)) return HIDE;  // as the frame fills it
  const Entry& entry = mEntries[static_cast<std::size_t>(j / 2)];
  const DropAt& at = frame.drops[static_cast<std::size_t>(entry.drop)];
  const double row = std::floor(at.row) - entry.seg + (j % 2);
  if (row < static_cast<double>(mTop) || row > static_cast<double>(mBottom)) return HIDE;
  // Each row down moves half a pitch right, which keeps every dot on the lattice.
  return mBoard.dot(mBoard.cx() + (at.column + row / 2) * mBoard.p(), mBoard.cy() + row * mBoard.dy());
}

Float4 Rain::streakCol(int j, const Frame& frame) const {
  if (!(frame.wt[3] > 0.001)) return HIDE;  // as the frame fills it
  const Tables& tb = tables();
  const Entry& entry = mEntries[static_cast<std::size_t>(j / 2)];
  const Drop& drop = tb.DROP[static_cast<std::size_t>(entry.d)];
  const DropAt& at = frame.drops[static_cast<std::size_t>(entry.drop)];
  // Each segment is shared between two rows, so the streak moves smoothly.
  const double frac = at.row - std::floor(at.row);
  const double a = j % 2 == 1 ? frac : 1 - frac;
  const double fade = 1 - static_cast<double>(entry.seg) / drop.segs;
  const double head = entry.seg == 0 ? 1.0 : 0.85;
  const double day = frame.L.day;
  const Double3 rgb = mix3(mix3(tb.tailNight, tb.tailDay, day), mix3(tb.headNight, tb.headDay, day), fade);
  const double y = mBoard.cy() + (std::floor(at.row) - entry.seg) * mBoard.dy();
  const double alpha = mBoard.vfade(y) * (0.62 + 0.38 * day) * std::pow(fade, 1.3) * head * frame.wt[3] *
                       drop.alpha * gamma(a);
  return Effects::rgba(rgb, alpha);
}

Rain::Landing Rain::landing(int j, const Frame& frame) const {
  const int o = mSplash[static_cast<std::size_t>(j)];
  const DropAt& at = frame.drops[static_cast<std::size_t>(mEntries[static_cast<std::size_t>(o)].drop)];
  const Drop& drop = tables().DROP[FRONT];
  const double secs = (at.row - static_cast<double>(mBottom)) / drop.speed;
  if (secs >= 0) return {secs, at.column};
  // A pass ends 2 segs rows past the bottom, sooner than a splash is over: once the drop has
  // started again from the top, the splash of its last landing plays on.
  const double pass = static_cast<double>(mRows + 2 * drop.segs);
  return {secs + pass / drop.speed, column(o, FRONT, at.cycle - 1)};
}

Float4 Rain::splashXf(int j, const Frame& frame) const {
  if (!(frame.wt[3] > 0.001)) return HIDE;  // as the frame fills it
  const auto [secs, landed] = landing(j, frame);
  if (secs < 0 || secs >= 3 * SPLASH_PHASE) return HIDE;
  const auto& [rise, reach] = SPLASH_STEP[secs < SPLASH_PHASE ? 0 : secs < 2 * SPLASH_PHASE ? 1 : 2];
  const double side = j % 2 == 0 ? -1 : 1;
  const long row = mBottom - rise;
  const double x0 =
      mBoard.cx() + (landed + static_cast<double>(mBottom) / 2) * mBoard.p() + side * reach * mBoard.p() / 2;
  const Double2 dot = mBoard.mesh.at(row, mBoard.mesh.col(x0, row));
  return mBoard.dot(dot[0], dot[1]);
}

Float4 Rain::splashCol(int j, const Frame& frame) const {
  if (!(frame.wt[3] > 0.001)) return HIDE;  // as the frame fills it
  const Tables& tb = tables();
  const double secs = landing(j, frame).secs;
  const std::size_t phase = secs < SPLASH_PHASE ? 0 : secs < 2 * SPLASH_PHASE ? 1 : 2;
  const double day = frame.L.day;
  return Effects::rgba(mix3(tb.splashNight, tb.splashDay, day),
                       frame.wt[3] * tb.splashAlpha[phase] * (0.6 + 0.4 * day));
}

}  // namespace marquo::Weather
