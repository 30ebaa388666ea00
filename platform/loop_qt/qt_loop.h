#pragma once
// The loop of the programs (plug-in, host, location helper, installer) over Qt's event loop.
//
// Made on the main thread after the QCoreApplication (or QApplication) exists, and destroyed
// before it. Timers are QTimers of precise type on the main thread; posted work is a queued
// call on an object of the main thread, so it runs in the order posted, after the events
// already waiting. The clocks are the steady clock and the system clock.
//
// `post` may be called from any thread while the loop lives; work posted after its
// destruction has begun is dropped.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include <QObject>
#include <QTimer>

#include "platform/loop/loop.h"

namespace marquo::loop {

class QtLoop : public Loop {
 public:
  QtLoop();
  ~QtLoop() override;

  void post(std::function<void()> work) override;
  double now() const override;
  double wallSeconds() const override;

 protected:
  void schedule(const std::shared_ptr<detail::TimerState>& state) override;
  void unschedule(detail::TimerState& state) override;
  void rearm(detail::TimerState& state) override;

 private:
  // The main-thread object posted work is queued on; guarded so that `post` from another
  // thread never reaches it once destruction has begun.
  std::mutex mContextLock;
  std::unique_ptr<QObject> mContext;

  std::uint64_t mNextId = 1;
  struct Armed {
    std::unique_ptr<QTimer> timer;
    std::shared_ptr<detail::TimerState> state;
  };
  std::map<std::uint64_t, Armed> mArmed;
};

}  // namespace marquo::loop
