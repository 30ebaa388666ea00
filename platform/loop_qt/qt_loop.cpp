#include "platform/loop_qt/qt_loop.h"

#include <chrono>
#include <cmath>
#include <limits>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/log/log.h"

namespace marquo::loop {
namespace {

// QTimer counts whole milliseconds in an int.
int milliseconds(double seconds) {
  const double rounded = std::round(seconds * 1000.0);
  if (!(rounded > 0)) return 0;
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(rounded);
}

}  // namespace

QtLoop::QtLoop() : mContext(std::make_unique<QObject>()) {
  if (QCoreApplication::instance() == nullptr) {
    log::systemLog("loop: QtLoop made before the QCoreApplication; nothing will run", log::Level::Error);
  }
}

QtLoop::~QtLoop() {
  {
    std::lock_guard<std::mutex> hold(mContextLock);
    mContext.reset();
  }
  for (auto& [id, armed] : mArmed) {
    armed.timer->stop();
    orphan(*armed.state);
  }
  mArmed.clear();
}

void QtLoop::post(std::function<void()> work) {
  std::lock_guard<std::mutex> hold(mContextLock);
  if (!mContext) return;
  // A queued call on an object of the main thread runs there, in the order posted.
  const bool queued = QMetaObject::invokeMethod(mContext.get(), std::move(work), Qt::QueuedConnection);
  if (!queued) log::systemLog("loop: QMetaObject::invokeMethod failed; work dropped", log::Level::Error);
}

double QtLoop::now() const {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double QtLoop::wallSeconds() const {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void QtLoop::schedule(const std::shared_ptr<detail::TimerState>& state) {
  state->id = mNextId++;
  auto timer = std::make_unique<QTimer>();
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(!state->repeats);
  timer->setInterval(milliseconds(state->interval));
  const std::uint64_t id = state->id;
  QObject::connect(timer.get(), &QTimer::timeout, mContext.get(), [this, id] {
    const auto found = mArmed.find(id);
    if (found == mArmed.end()) return;
    // Held here: the action may cancel this timer, which drops its entry.
    const std::shared_ptr<detail::TimerState> held = found->second.state;
    if (!fire(*held)) unschedule(*held);
  });
  timer->start();
  mArmed.emplace(id, Armed{std::move(timer), state});
}

void QtLoop::rearm(detail::TimerState& state) {
  const auto found = mArmed.find(state.id);
  if (found == mArmed.end()) return;
  // Restarting a repeating QTimer, from its own timeout too, counts the new interval from now.
  found->second.timer->start(milliseconds(state.interval));
}

void QtLoop::unschedule(detail::TimerState& state) {
  const auto found = mArmed.find(state.id);
  if (found == mArmed.end()) return;
  QTimer* timer = found->second.timer.release();
  mArmed.erase(found);
  timer->stop();
  // The timer may be the one whose signal is being delivered now.
  timer->deleteLater();
}

}  // namespace marquo::loop
