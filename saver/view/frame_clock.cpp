#include "saver/view/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace marquo {
namespace {

// Seconds between a surface's frames, as `view::View::tick` counts them.
double intervalOf(const view::View& surface) {
  return 1.0 / (surface.preferredFramesPerSecond > 0 ? surface.preferredFramesPerSecond : 60);
}

// A timer counts whole milliseconds: one that fires a little before the frame it was set for,
// by less than a tenth of the interval, still draws that frame rather than waking again.
constexpr double EARLY = 0.1;

}  // namespace

FrameClock::FrameClock(loop::Loop& loop) : mLoop(loop) {}

void FrameClock::add(const std::shared_ptr<view::View>& surface) {
  const double now = mLoop.now();
  std::erase_if(mEntries, [](const Entry& entry) { return entry.surface.expired(); });
  const auto same = [&](const Entry& entry) { return entry.key == surface.get(); };
  if (std::any_of(mEntries.begin(), mEntries.end(), same)) return;
  double due = now;
  const double interval = intervalOf(*surface);
  for (const Entry& entry : mEntries)
    if (const auto other = entry.surface.lock(); other && intervalOf(*other) == interval) {
      due = entry.due;
      break;
    }
  mEntries.push_back(Entry{surface, surface.get(), due});
  arm(now);
}

void FrameClock::remove(view::View& surface) {
  std::erase_if(mEntries,
                [&](const Entry& entry) { return entry.surface.expired() || entry.key == &surface; });
  arm(mLoop.now());
}

std::size_t FrameClock::size() const {
  return static_cast<std::size_t>(std::count_if(mEntries.begin(), mEntries.end(),
                                                [](const Entry& entry) { return !entry.surface.expired(); }));
}

void FrameClock::beat() {
  const double now = mLoop.now();
  bool gone = false;
  // By index: nothing a surface's delegate does while it draws may invalidate the walk.
  for (std::size_t i = 0; i < mEntries.size(); ++i) {
    const auto surface = mEntries[i].surface.lock();
    if (!surface) {
      gone = true;
      continue;
    }
    const double interval = intervalOf(*surface);
    const double due = mEntries[i].due;
    if (due > now + interval * EARLY) continue;
    surface->tick(due);
    if (i >= mEntries.size() || mEntries[i].key != surface.get()) continue;
    double next = due + interval;
    // A loop that ran late skips the frames it missed and keeps the surface's clock.
    if (next <= now) next = due + interval * (std::floor((now - due) / interval) + 1);
    mEntries[i].due = next;
  }
  if (gone) std::erase_if(mEntries, [](const Entry& entry) { return entry.surface.expired(); });
  arm(now);
}

void FrameClock::arm(double now) {
  if (mEntries.empty()) {
    mTimer.cancel();
    return;
  }
  double earliest = mEntries.front().due;
  for (const Entry& entry : mEntries) earliest = std::min(earliest, entry.due);
  const double delay = std::max(earliest - now, 0.0);
  if (mTimer.active())
    mTimer.setInterval(delay);
  else
    mTimer = mLoop.repeating(delay, [this] { beat(); });
}

}  // namespace marquo
