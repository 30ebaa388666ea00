#pragma once
// A loop for tests whose clocks move only when the test says so.
//
// `advance(seconds)` runs the posted work, then fires every timer that falls due within the
// span in time order (equal times in the order they were set), with `now()` reading each
// timer's due time while its action runs; timers that actions set inside the span fire too
// when they fall due before its end, and work posted by an action runs before the next timer.
// Nothing ever sleeps: a test of a 60-second tick or a three-hour wait takes microseconds.
//
// `post` may be called from any thread; everything else on the test's thread.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/loop/loop.h"

namespace marquo::loop {

class ManualLoop : public Loop {
 public:
  // The wall clock starts at `wallStart` seconds since 1970 (by default 2024-01-01 00:00 UTC);
  // the monotonic clock starts at 0.
  explicit ManualLoop(double wallStart = 1704067200.0);
  ~ManualLoop() override;

  void post(std::function<void()> work) override;
  double now() const override { return mNow; }
  double wallSeconds() const override { return mWallStart + mNow; }

  // Moves both clocks forward by `seconds` (0 or more), running posted work and due timers as
  // described above. A negative span is refused with a log line and moves nothing.
  void advance(double seconds);
  // Runs the posted work and the timers already due, without moving the clocks.
  void runPending();

  // Timers still armed, and the time the next one is due, for tests that check what is set.
  std::size_t armedTimers() const { return mArmed.size(); }
  std::optional<double> nextDue() const;

 protected:
  void schedule(const std::shared_ptr<detail::TimerState>& state) override;
  void unschedule(detail::TimerState& state) override;
  void rearm(detail::TimerState& state) override;

 private:
  // Runs posted work until none is left; false when nothing was posted.
  bool runPosted();
  // Fires the earliest timer due at or before `limit`; false when there is none.
  bool fireNext(double limit);

  double mWallStart;
  double mNow = 0;
  std::uint64_t mNextId = 1;
  // Armed timers by (due time, order of arming); the order breaks ties.
  std::map<std::pair<double, std::uint64_t>, std::shared_ptr<detail::TimerState>> mArmed;

  mutable std::mutex mPostedLock;
  std::deque<std::function<void()>> mPosted;
};

}  // namespace marquo::loop
