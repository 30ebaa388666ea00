#pragma once
// The one QApplication of the installer's window tests, made on first use: offscreen unless the
// environment names a platform, with a private 0700 runtime folder when none is set.
#include <QApplication>
#include <QCoreApplication>

#include <sys/stat.h>

#include <cstdlib>

#include "tests/temporary_folder.h"

namespace marquo::testing {

// Null when another kind of Qt application already exists in this program.
inline QApplication* widgetApplication() {
  if (QCoreApplication::instance() != nullptr)
    return qobject_cast<QApplication*>(QCoreApplication::instance());
  static TemporaryFolder runtime;
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr && !runtime.path().empty()) {
    chmod(runtime.path().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "installer-tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: widgets of other tests may still refer to it at exit.
  return new QApplication(argc, argv);
}

}  // namespace marquo::testing
