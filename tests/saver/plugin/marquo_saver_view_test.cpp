// The plug-in's principal class through its C entry point, as a host reaches it: which views
// can be made, the once-a-minute frame call, and a new options window on every call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "platform/log/log.h"
#include "saver/plugin/marquo_saver_view.h"
#include "saver/plugin/saver_entry.h"
#include "tests/scoped_environment.h"
#include "tests/temporary_folder.h"

namespace marquo {
namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "saver_tests";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The test program may have made its application already.
  static QApplication* const app = qApp != nullptr ? qApp : new QApplication(argc, argv);
  return *app;
}

// The process's bundle (its sounds, its city table) is found once, at first use: a view made here
// may be the first, so it finds the built bundle as every other test of the program does.
void useTheBuiltBundle(testing::ScopedEnvironment& environment) {
  environment.set("MARQUO_RESOURCES", std::string(MARQUO_BUNDLE_RESOURCES));
}

TEST(UiMarquoSaverView, IsMadeByItsClassNameOnlyAndNeverFromAnArchive) {
  testing::ScopedEnvironment environment;
  useTheBuiltBundle(environment);
  application();
  const MarquoSaverEntry* entry = marquo_saver_entry();
  ASSERT_EQ(entry->version, MARQUO_SAVER_ENTRY_VERSION);
  EXPECT_EQ(entry->create("OtherSaverView", 640, 400, 0), nullptr);
  EXPECT_EQ(entry->create(nullptr, 640, 400, 0), nullptr);
  EXPECT_EQ(entry->create("MarquoSaverView", 0, 400, 0), nullptr);
  EXPECT_EQ(MarquoSaverView::fromArchive(), nullptr);

  MarquoSaverViewHandle* view = entry->create("MarquoSaverView", 640, 400, 1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(entry->animationInterval(view), 60);
  EXPECT_EQ(entry->hasConfigureSheet(view), 1);
  entry->animateOneFrame(view);
  entry->release(view);
}

TEST(UiMarquoSaverView, GivesANewOptionsWindowOnEveryCallAndLogsIt) {
  // The options window reads the process's link: its defaults go to a home of the test's own.
  testing::TemporaryFolder home;
  testing::ScopedEnvironment environment;
  environment.set("HOME", home.path().string());
  environment.set("XDG_CONFIG_HOME", (home.path() / "config").string());
  // Its version check and its location row's city question have no address, so neither leaves
  // the process; the link's registration is sent only on a turn of the main loop, which this
  // test never gives. The process's network clients live until the program exits, and its
  // application is never destroyed: a request still being looked up or sent while the program
  // exits runs into Qt's own state that the exit has already torn down.
  environment.set("MARQUO_VERSION_URL", std::string());
  environment.set("MARQUO_WEATHER_URL", std::string());
  useTheBuiltBundle(environment);
  application();
  auto view = MarquoSaverView::make(640, 400, Preview::Yes);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(MarquoSaverView::all().registered(*MarquoSaverView::all().views().back()));
  log::Capture capture;
  std::unique_ptr<QWidget> first(view->configureSheet());
  std::unique_ptr<QWidget> second(view->configureSheet());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_TRUE(first->isWindow());
  EXPECT_EQ(first->width(), 460);
  const std::string line = "options " + view->who();
  // The views' own lines; the process's link, made by the first window, logs as the link.
  std::vector<std::string> viewLines;
  for (const log::Entry& entry : capture.entries()) {
    if (entry.category == "view") viewLines.push_back(entry.message);
  }
  EXPECT_EQ(viewLines, (std::vector<std::string>{line, line}));
  EXPECT_EQ(capture.entries()[0].category, "view");
  EXPECT_TRUE(view->who().ends_with(" preview=true 640x400"));
}

}  // namespace
}  // namespace marquo
