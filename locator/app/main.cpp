// The location application's entry: no arguments are read. The program runs Qt's main loop
// without any window; GLib's main context, which the location source answers on, runs inside
// it.
#include <QCoreApplication>

#include "locator/app/app.h"
#include "platform/loop/loop.h"
#include "platform/loop_qt/qt_loop.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  marquo::loop::QtLoop loop;
  marquo::loop::CurrentLoop current(loop);
  marquo::App delegate;
  loop.post([&delegate] { delegate.applicationDidFinishLaunching(); });
  QCoreApplication::exec();
  return 0;
}
