/*
 * Turns signals into calls on the Qt event loop: the handler writes the signal's number to a pipe,
 * the notifier wakes the loop, and its lambda drains the pipe and runs the owner's action. The
 * pipe and the reload flag are global because a signal handler is handed no object; the flag also
 * outlives the object, so it can be asked once the loop is over.
 */
#include "host/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace marquo::host {
namespace {

int gPipe[2] = {-1, -1};
bool gReload = false;

void onSignal(int number) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
  errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGUSR1};

}  // namespace

EndSignals::EndSignals(std::function<void()> ended) : mEnded(std::move(ended)) {
  // Non-blocking, so that a full pipe can't hang the handler and the drain below ends once the
  // pipe is empty.
  if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("marquo-host: pipe2");
    return;
  }
  mNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  QObject::connect(mNotifier.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    for (ssize_t got = 0; (got = read(gPipe[0], bytes, sizeof bytes)) > 0;)
      for (ssize_t i = 0; i < got; ++i)
        if (bytes[i] == static_cast<char>(SIGUSR1)) gReload = true;
    if (mEnded) mEnded();
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals)
    if (sigaction(number, &action, nullptr) != 0) std::perror("marquo-host: sigaction");
}

EndSignals::~EndSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // The handlers go before the pipe closes, so none writes to a closed descriptor.
  for (const int number : kSignals) sigaction(number, &action, nullptr);
  // A reload asked while the views end is not an end of the process.
  signal(SIGUSR1, SIG_IGN);
  mNotifier.reset();
  close(gPipe[0]);
  close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

bool EndSignals::reloadAsked() {
  return gReload;
}

}  // namespace marquo::host
