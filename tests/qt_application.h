#pragma once
// The one QCoreApplication of a test program, made on first use when none exists yet (another
// suite may have made one), and kept until the program exits.
#include <QCoreApplication>

namespace marquo::testing {

inline QCoreApplication& qtApplication() {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "marquo-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt objects of other suites may still refer to it at exit.
    new QCoreApplication(argc, argv);
  }
  return *QCoreApplication::instance();
}

}  // namespace marquo::testing
