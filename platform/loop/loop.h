#pragma once
// The main loop of a program: work posted from any thread, timers, and the loop's clocks.
//
// Everything the system does runs on one thread, the loop's thread (the main thread): user
// interface callbacks, timers, network completions handed over with `post`. A `Loop` is that
// thread's queue. Programs run the Qt backend (`QtLoop`, platform/loop_qt); tests run a
// `ManualLoop`, whose clock moves only when the test advances it, so that minute ticks, pings
// and waits of hours run in no time and no test sleeps.
//
// Timers hold their action's target weakly in one of two ways: the `Timer` handle cancels the
// timer when it is destroyed (keep it as a member of the object the action calls into), or the
// action is guarded by a `std::weak_ptr` and skipped (a repeating timer then ends) once that
// owner is gone.
//
// Code reaches "the" loop through `loop::current()`, which a program's main (or a test)
// installs with a `CurrentLoop` before anything else runs.
#include <cstdint>
#include <functional>
#include <memory>

namespace marquo::loop {

class Loop;

namespace detail {
// One scheduled timer as its loop and its handle share it. Loop thread only.
struct TimerState {
  Loop* owner = nullptr;            // the loop that runs it; cleared when that loop goes
  double interval = 0;              // seconds between firings (the delay of a one-shot timer)
  bool repeats = false;             // a repeating timer fires every `interval` until it ends
  bool ended = false;               // set once: cancelled, fired once, or its guard gone
  bool guarded = false;             // the action runs only while `guard` lives
  bool firing = false;              // the action is running now
  std::weak_ptr<const void> guard;  // the owner the action calls into, when guarded
  std::function<void()> action;     // released when the timer ends
  std::uint64_t id = 0;             // the backend's own handle of the timer
};
}  // namespace detail

// The handle of a scheduled timer. Destroying the handle, or `cancel`, stops the timer: its
// action never runs afterwards. Move-only; a moved-from or default handle holds no timer.
// Made, moved, cancelled and destroyed on the loop's thread only.
class Timer {
 public:
  Timer() = default;
  ~Timer();
  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Stops the timer; nothing when it already ended or was never set.
  void cancel();
  // A repeating timer that may still fire fires next `seconds` (at least a millisecond) from
  // now, and every `seconds` after that; called from its own action, `seconds` from this
  // firing. The timer and its backend's handle stay the same ones, so a clock that sets each
  // next firing itself makes nothing anew. Nothing for a one-shot timer or one that ended.
  void setInterval(double seconds);
  // True while the timer may still fire: a one-shot timer that has not fired yet, or a
  // repeating timer that was not cancelled and whose guard (if any) still lives.
  bool active() const;

 private:
  friend class Loop;
  explicit Timer(std::shared_ptr<detail::TimerState> state);

  std::shared_ptr<detail::TimerState> mState;
};

class Loop {
 public:
  virtual ~Loop();

  // Any thread. Runs `work` on the loop's thread, after everything posted before it. Work
  // posted while the loop is being destroyed may be dropped.
  virtual void post(std::function<void()> work) = 0;

  // Loop thread. Seconds on the loop's monotonic clock (for timers and intervals); its origin
  // is the loop's own and has no meaning beyond differences.
  virtual double now() const = 0;

  // Loop thread. The wall clock: seconds since 1970-01-01 00:00 UTC. A `ManualLoop` moves it
  // together with `now()`.
  virtual double wallSeconds() const = 0;

  // Loop thread. A timer that fires once, `seconds` from now (0 or less: on the next turn of
  // the loop).
  Timer once(double seconds, std::function<void()> action);
  // Loop thread. A timer that fires every `seconds` (at least a millisecond), the first time
  // `seconds` from now, until its handle cancels it.
  Timer repeating(double seconds, std::function<void()> action);

  // The same, with the target held weakly: the action runs only while `guard` still lives;
  // a repeating timer whose guard has gone ends at its next firing.
  Timer once(double seconds, std::weak_ptr<const void> guard, std::function<void()> action);
  Timer repeating(double seconds, std::weak_ptr<const void> guard, std::function<void()> action);

  // Loop thread. Runs `action` once, `seconds` from now, with no handle to cancel it ("after
  // N seconds" on the main queue). With a guard, it is skipped when the guard has gone.
  void after(double seconds, std::function<void()> action);
  void after(double seconds, std::weak_ptr<const void> guard, std::function<void()> action);

 protected:
  // The backend's part. `schedule` arms `state` (its interval, whether it repeats) and may
  // fill in `state->id`; when the timer is due the backend calls `fire(state)`. `unschedule`
  // disarms a timer whose handle cancelled it; it is called at most once per timer and never
  // for a timer that has already ended. `rearm` arms a repeating timer afresh to fire
  // `state.interval` from now (from the firing, while its action runs). A backend that is
  // destroyed first calls `orphan` on every timer it still holds, so that their handles no
  // longer reach it.
  virtual void schedule(const std::shared_ptr<detail::TimerState>& state) = 0;
  virtual void unschedule(detail::TimerState& state) = 0;
  virtual void rearm(detail::TimerState& state) = 0;

  // Runs a timer's action. Returns true when the backend must keep a repeating timer armed,
  // false when the timer has ended (one-shot fired, cancelled, or guard gone); the action is
  // released then.
  static bool fire(detail::TimerState& state);
  static void orphan(detail::TimerState& state);

 private:
  friend class Timer;
  Timer start(double seconds, bool repeats, std::weak_ptr<const void> guard, bool guarded,
              std::function<void()> action);
  void after(double seconds, std::weak_ptr<const void> guard, bool guarded, std::function<void()> action);
};

// The loop installed for this process; a program that calls it before installing one has a
// bug, and it ends with a log line. Any thread.
Loop& current();
// True when a loop is installed.
bool hasCurrent();

// Installs `loop` as `current()` while it lives; installations nest. Made and destroyed on
// the loop's thread, before other threads use `current()` and after they stop.
class CurrentLoop {
 public:
  explicit CurrentLoop(Loop& loop);
  ~CurrentLoop();
  CurrentLoop(const CurrentLoop&) = delete;
  CurrentLoop& operator=(const CurrentLoop&) = delete;

 private:
  Loop* mOuter;
};

}  // namespace marquo::loop
