#pragma once
// Drives views on the calling thread at their frame rate: each beat ticks every live view, then
// sleeps until the next beat. A host with its own event loop ticks its views from a timer
// instead.
#include <functional>
#include <memory>
#include <vector>

#include "platform/view/view.h"

namespace marquo::view {

class FrameLoop {
 public:
  // Monotonic seconds; the steady clock unless given.
  using Clock = std::function<double()>;
  explicit FrameLoop(int framesPerSecond = 60, Clock clock = {});

  // Views are held weakly: a freed view is skipped and forgotten.
  void add(const std::shared_ptr<View>& view);

  // Beats until `stop` answers true (asked once a beat) or `seconds` have passed.
  void run(double seconds, const std::function<bool()>& stop = {});
  // One beat at the clock's time now: ticks every live view; returns how many drew.
  int beat();

 private:
  int mRate;
  Clock mClock;
  std::vector<std::weak_ptr<View>> mViews;
};

}  // namespace marquo::view
