/*
 * Blocks in Qt's event loop until something asks the application to quit; the signal handlers and
 * the time limit last only as long as this call.
 */
#include "host/event_loop.h"

#include <QApplication>
#include <QTimer>

#include "host/end_signals.h"

namespace marquo::host {

void runUntilEnd(std::optional<double> seconds) {
  EndSignals endSignals([] { QApplication::quit(); });
  QTimer limit;
  if (seconds) {
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QApplication::quit(); });
    limit.start(static_cast<int>(*seconds * 1000));
  }
  QApplication::exec();
}

}  // namespace marquo::host
