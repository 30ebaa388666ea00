// The test program's QApplication, made before any suite runs, so that no suite makes a plain
// QCoreApplication first and the option windows' widgets have the application they need. The
// windows draw offscreen unless a platform is named, with a private runtime folder.
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

namespace {

struct WidgetApplication {
  WidgetApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (getenv("XDG_RUNTIME_DIR") == nullptr) {
      std::string pattern = (std::filesystem::temp_directory_path() / "marquo-runtime-XXXXXX").string();
      // mkdtemp makes the folder 0700, as Qt wants it.
      if (mkdtemp(pattern.data()) != nullptr) setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    }
    static int argc = 1;
    static char name[] = "saver-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt objects of other suites may still refer to it at exit.
    new QApplication(argc, argv);
  }
};

const WidgetApplication made;

}  // namespace
