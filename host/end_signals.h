#pragma once
// SIGTERM, SIGINT and SIGHUP end the host like any other end of the screen saver, and SIGUSR1
// ends it to be started again (host/reload.h): the handler only writes to a pipe, and the Qt
// event loop then calls the action on the main thread.
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace marquo::host {

class EndSignals {
 public:
  // Installs the handlers; `ended` runs on the main thread after each signal. One at a time.
  explicit EndSignals(std::function<void()> ended);
  ~EndSignals();

  // True once SIGUSR1 came: the host should start again after its views ended.
  static bool reloadAsked();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> mNotifier;
  std::function<void()> mEnded;
};

}  // namespace marquo::host
