// The installer program: no arguments are read. It runs Qt's main loop with the one window of
// the `App`, and ends when that window closes.
#include <QApplication>

#include <cstdlib>
#include <memory>
#include <optional>

#include "installer/app/app.h"
#include "installer/app/recorded_programs.h"
#include "installer/install/install.h"
#include "platform/location/geoclue_source.h"
#include "platform/loop/loop.h"
#include "platform/loop_qt/qt_loop.h"
#include "platform/process/process.h"

int main(int argc, char** argv) {
  using namespace marquo;
  QApplication application(argc, argv);
  QApplication::setApplicationName("Marquo");
  QApplication::setDesktopFileName(installer::App::DESKTOP_ID);
  loop::QtLoop loop;
  loop::CurrentLoop current(loop);
  std::optional<installer::RecordedPrograms> recorded;
  std::optional<process::ProcessesOverride> recording;
  if (const char* file = std::getenv("MARQUO_RECORD_PROCESSES"); file != nullptr && *file != '\0') {
    recorded.emplace(file);
    recording.emplace(*recorded);
  }
  installer::App delegate(std::make_unique<location::GeoClueSource>(installer::App::DESKTOP_ID),
                          installer::Install::carried());
  loop.post([&delegate] { delegate.applicationDidFinishLaunching(); });
  return QApplication::exec();
}
