#include "platform/loop/loop.h"

#include <atomic>
#include <cstdlib>
#include <utility>

#include "platform/log/log.h"

namespace marquo::loop {
namespace {

std::atomic<Loop*> gCurrent{nullptr};

// A repeating timer of no interval would fire without end within one turn of a manual loop.
constexpr double MINIMUM_INTERVAL = 0.001;

}  // namespace

Timer::Timer(std::shared_ptr<detail::TimerState> state) : mState(std::move(state)) {}

Timer::~Timer() {
  cancel();
}

Timer::Timer(Timer&& other) noexcept : mState(std::move(other.mState)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    mState = std::move(other.mState);
  }
  return *this;
}

void Timer::cancel() {
  if (!mState) return;
  std::shared_ptr<detail::TimerState> state = std::move(mState);
  if (state->ended) return;
  state->ended = true;
  // An action that cancels its own timer is still running; `fire` releases it afterwards.
  if (!state->firing) state->action = nullptr;
  if (state->owner != nullptr) state->owner->unschedule(*state);
}

void Timer::setInterval(double seconds) {
  if (!mState || mState->ended || !mState->repeats || mState->owner == nullptr) return;
  mState->interval = std::max(seconds, MINIMUM_INTERVAL);
  mState->owner->rearm(*mState);
}

bool Timer::active() const {
  if (!mState || mState->ended) return false;
  return !mState->guarded || !mState->guard.expired();
}

Loop::~Loop() = default;

Timer Loop::start(double seconds, bool repeats, std::weak_ptr<const void> guard, bool guarded,
                  std::function<void()> action) {
  auto state = std::make_shared<detail::TimerState>();
  state->owner = this;
  state->repeats = repeats;
  state->interval = repeats ? std::max(seconds, MINIMUM_INTERVAL) : std::max(seconds, 0.0);
  state->guarded = guarded;
  state->guard = std::move(guard);
  state->action = std::move(action);
  schedule(state);
  return Timer(std::move(state));
}

Timer Loop::once(double seconds, std::function<void()> action) {
  return start(seconds, false, {}, false, std::move(action));
}

Timer Loop::repeating(double seconds, std::function<void()> action) {
  return start(seconds, true, {}, false, std::move(action));
}

Timer Loop::once(double seconds, std::weak_ptr<const void> guard, std::function<void()> action) {
  return start(seconds, false, std::move(guard), true, std::move(action));
}

Timer Loop::repeating(double seconds, std::weak_ptr<const void> guard, std::function<void()> action) {
  return start(seconds, true, std::move(guard), true, std::move(action));
}

void Loop::after(double seconds, std::function<void()> action) {
  after(seconds, {}, false, std::move(action));
}

void Loop::after(double seconds, std::weak_ptr<const void> guard, std::function<void()> action) {
  after(seconds, std::move(guard), true, std::move(action));
}

void Loop::after(double seconds, std::weak_ptr<const void> guard, bool guarded,
                 std::function<void()> action) {
  // The backend keeps the timer's state while it is armed; the handle is let go without
  // cancelling, so nothing but firing ends it.
  Timer timer = start(seconds, false, std::move(guard), guarded, std::move(action));
  timer.mState.reset();
}

bool Loop::fire(detail::TimerState& state) {
  if (state.ended) return false;
  // Holding the guard keeps the target alive for the length of the action.
  std::shared_ptr<const void> hold;
  if (state.guarded) {
    hold = state.guard.lock();
    if (!hold) {
      state.ended = true;
      state.action = nullptr;
      return false;
    }
  }
  if (!state.repeats) state.ended = true;
  // The action may cancel this timer, destroy its handle or arm others; the state outlives
  // the call because the backend holds it.
  state.firing = true;
  state.action();
  state.firing = false;
  if (state.ended) {
    state.action = nullptr;
    return false;
  }
  return true;
}

void Loop::orphan(detail::TimerState& state) {
  state.owner = nullptr;
  state.ended = true;
  if (!state.firing) state.action = nullptr;
}

Loop& current() {
  Loop* loop = gCurrent.load(std::memory_order_acquire);
  if (loop == nullptr) {
    // Our own invariant: every program installs its loop in main before anything runs.
    log::systemLog("loop: current() called before a loop was installed", log::Level::Error);
    std::abort();
  }
  return *loop;
}

bool hasCurrent() {
  return gCurrent.load(std::memory_order_acquire) != nullptr;
}

CurrentLoop::CurrentLoop(Loop& loop) : mOuter(gCurrent.exchange(&loop, std::memory_order_acq_rel)) {}

CurrentLoop::~CurrentLoop() {
  gCurrent.store(mOuter, std::memory_order_release);
}

}  // namespace marquo::loop
