#include "tests/fakes/event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace marquo::fakes {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "marquo-tests";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);  // kept for the whole process
}

bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds watchdog) {
  ensureApplication();
  QElapsedTimer elapsed;
  elapsed.start();
  // Wakes the loop now and then, so the condition is checked even when no event comes.
  QTimer tick;
  tick.start(std::chrono::milliseconds(5));
  while (!done()) {
    if (elapsed.elapsed() > watchdog.count()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace marquo::fakes
