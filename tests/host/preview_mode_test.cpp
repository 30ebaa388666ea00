// Preview mode in this process, as the settings window shows it on a private Xvfb: the preview
// draws the sign without starting the sound, the Options button shows a new options window
// transient for the settings window on every press, and ending the preview stops engine and
// link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/saver_plugin.h"
#include "host/settings_window.h"

// Xlib last: its macros clash with C++ names.
#include "tests/fakes/x_server.h"
#include "tests/host/screen_probe.h"

namespace marquo {
namespace {

std::vector<std::string> lines(const std::filesystem::path& file) {
  std::vector<std::string> read;
  std::ifstream input(file);
  for (std::string line; std::getline(input, line);) read.push_back(line);
  return read;
}

// Processes events for up to `seconds` until `done` answers true.
bool waitFor(int seconds, const std::function<bool()>& done) {
  return QTest::qWaitFor(done, seconds * 1000);
}

TEST(UiHostPreview, ShowsThePreviewAndANewTransientOptionsWindowOnEveryPress) {
  fakes::XServer server(120, "1024x768x24");
  ASSERT_NE(server.display, nullptr) << "Xvfb did not start";
  char pattern[] = "/tmp/marquo-preview-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  std::filesystem::create_directories(folder / "runtime");
  std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
  // The plug-in's stores live in this folder, and no session bus is there to start anything.
  setenv("DISPLAY", server.name.c_str(), 1);
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/marquo-test-bus", 1);
  setenv("MARQUO_SAVER_TRACE", (folder / "trace").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "host_tests";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  std::string error;
  const auto plugin = host::SaverPlugin::load(MARQUO_BINARY_DIR "/Marquo.saver", error);
  ASSERT_TRUE(plugin.has_value()) << error;
  EXPECT_EQ(plugin->principalClass(), "MarquoSaverView");
  {
    host::SettingsWindow settings(*plugin);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    ASSERT_TRUE(settings.startPreview());
    const Window preview = static_cast<Window>(settings.previewArea()->winId());
    double lit = 0;
    EXPECT_TRUE(waitFor(60,
                        [&] {
                          lit = test::litShare(server.display, preview, 0, 0,
                                               host::SettingsWindow::PREVIEW_WIDTH,
                                               host::SettingsWindow::PREVIEW_HEIGHT);
                          return lit > 0.004;
                        }))
        << "lit share " << lit;

    for (int press = 1; press <= 2; ++press) {
      SCOPED_TRACE("press " + std::to_string(press));
      QTest::mouseClick(settings.optionsButton(), Qt::LeftButton);
      ASSERT_EQ(settings.sheets().size(), static_cast<std::size_t>(press));
      QWidget* sheet = settings.sheets().back();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
      EXPECT_TRUE(sheet->isWindow());
      EXPECT_EQ(sheet->windowHandle()->transientParent(), settings.windowHandle());
      Window parent = 0;
      XSync(server.display, False);
      ASSERT_TRUE(XGetTransientForHint(server.display, static_cast<Window>(sheet->winId()), &parent));
      EXPECT_EQ(parent, static_cast<Window>(settings.winId()));
    }
    EXPECT_NE(settings.sheets()[0], settings.sheets()[1]);
    settings.endPreview();
    // The surface went with the view: once the settings window has repainted, the preview is
    // black again.
    EXPECT_TRUE(waitFor(10,
                        [&] {
                          lit = test::litShare(server.display, preview, 0, 0,
                                               host::SettingsWindow::PREVIEW_WIDTH,
                                               host::SettingsWindow::PREVIEW_HEIGHT);
                          return lit == 0;
                        }))
        << "lit share " << lit;
  }
  EXPECT_EQ(lines(folder / "trace"),
            (std::vector<std::string>{"link start", "engine start", "engine stop", "link stop"}));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace marquo
