#include "platform/view/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace marquo::view {

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FrameLoop::FrameLoop(int framesPerSecond, Clock clock)
    : mRate(framesPerSecond > 0 ? framesPerSecond : 60),
      mClock(clock ? std::move(clock) : Clock(steadySeconds)) {}

void FrameLoop::add(const std::shared_ptr<View>& view) {
  mViews.push_back(view);
}

int FrameLoop::beat() {
  const double now = mClock();
  int drew = 0;
  std::erase_if(mViews, [](const std::weak_ptr<View>& view) { return view.expired(); });
  // Tick a copy: a delegate may add views while it draws.
  const auto views = mViews;
  for (const auto& weak : views)
    if (auto view = weak.lock(); view && view->tick(now)) ++drew;
  return drew;
}

void FrameLoop::run(double seconds, const std::function<bool()>& stop) {
  const double interval = 1.0 / mRate;
  const double start = steadySeconds();
  double next = start;
  while (steadySeconds() - start < seconds) {
    beat();
    if (stop && stop()) return;
    // Beats stay on a fixed grid; after a slow frame the loop catches up without bursts.
    next += interval;
    const double now = steadySeconds();
    if (next < now) next = now;
    std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
  }
}

}  // namespace marquo::view
