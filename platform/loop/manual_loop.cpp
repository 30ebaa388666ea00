#include "platform/loop/manual_loop.h"

#include <cmath>
#include <string>

#include "platform/log/log.h"

namespace marquo::loop {

ManualLoop::ManualLoop(double wallStart) : mWallStart(wallStart) {}

ManualLoop::~ManualLoop() {
  for (auto& [due, state] : mArmed) orphan(*state);
}

void ManualLoop::post(std::function<void()> work) {
  std::lock_guard<std::mutex> hold(mPostedLock);
  mPosted.push_back(std::move(work));
}

void ManualLoop::advance(double seconds) {
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    log::systemLog("loop: advance by " + std::to_string(seconds) + " s refused", log::Level::Error);
    return;
  }
  const double end = mNow + seconds;
  runPosted();
  while (fireNext(end)) runPosted();
  mNow = end;
  runPosted();
}

void ManualLoop::runPending() {
  advance(0);
}

std::optional<double> ManualLoop::nextDue() const {
  if (mArmed.empty()) return std::nullopt;
  return mArmed.begin()->first.first;
}

void ManualLoop::schedule(const std::shared_ptr<detail::TimerState>& state) {
  state->id = mNextId++;
  mArmed.emplace(std::make_pair(mNow + state->interval, state->id), state);
}

void ManualLoop::unschedule(detail::TimerState& state) {
  for (auto entry = mArmed.begin(); entry != mArmed.end(); ++entry) {
    if (entry->second.get() == &state) {
      mArmed.erase(entry);
      return;
    }
  }
}

void ManualLoop::rearm(detail::TimerState& state) {
  // While its action runs the timer is out of the armed set, and `fireNext` arms it again one
  // (new) interval after this firing.
  if (state.firing) return;
  for (auto entry = mArmed.begin(); entry != mArmed.end(); ++entry) {
    if (entry->second.get() == &state) {
      std::shared_ptr<detail::TimerState> held = std::move(entry->second);
      mArmed.erase(entry);
      held->id = mNextId++;
      mArmed.emplace(std::make_pair(mNow + held->interval, held->id), std::move(held));
      return;
    }
  }
}

bool ManualLoop::runPosted() {
  bool ran = false;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> hold(mPostedLock);
      if (mPosted.empty()) return ran;
      work = std::move(mPosted.front());
      mPosted.pop_front();
    }
    work();
    ran = true;
  }
}

bool ManualLoop::fireNext(double limit) {
  if (mArmed.empty()) return false;
  auto first = mArmed.begin();
  const double due = first->first.first;
  if (due > limit) return false;
  std::shared_ptr<detail::TimerState> state = std::move(first->second);
  mArmed.erase(first);
  // The clock reads the timer's own due time while its action runs.
  mNow = std::max(mNow, due);
  if (fire(*state)) {
    // A repeating timer keeps its cadence: the next firing is one interval after this one.
    state->id = mNextId++;
    mArmed.emplace(std::make_pair(due + state->interval, state->id), std::move(state));
  }
  return true;
}

}  // namespace marquo::loop
