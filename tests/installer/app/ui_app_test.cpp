/*
 * Drives the installer's App with real widgets but a manual clock, a fake location source and no
 * screens, and checks its window and the host commands it starts. Each test arranges the store,
 * bundle and environment first, then calls launch, then moves time with mLoop. The wallpaper step
 * is the exception: it renders on a thread of its own, so finishWallpaper polls in real time until
 * the bar hides. With no screens that step ends in failure here, and the tests check how the
 * window recovers.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "installer/app/app.h"
#include "installer/wallpaper/displays.h"
#include "installer/words/words.h"
#include "platform/location/fake_location_source.h"
#include "platform/log/log.h"
#include "tests/installer/app/widget_application.h"
#include "tests/installer/install_fixture.h"

namespace marquo::installer {
namespace {

// No screens: the wallpaper step renders nothing and its placement fails at once.
class NoScreens : public Displays {
 public:
  std::vector<Screen> screens() override { return {}; }
};

// Present places the fixture store before launch. With Missing the saver cannot be selected, so
// the window says it is almost done and opens the settings.
enum class Store { Present, Missing };
enum class Bundle { Present, Missing };
// Refused keeps the "deny" that SetUp puts in MARQUO_LOCATION. Pending removes it, leaving the
// question to a fake source that the tests never answer.
enum class Location { Refused, Pending };
enum class Headline { Done, Almost };
enum class Detail { Link, Choose, CopyError };

// Preview starts counted at a time on the manual clock, in seconds after the position answer
// (or after the end of the wallpaper step that "MARQUO_WALLPAPER" started).
struct Moment {
  // Counted from the start of the timeline, not from the moment before.
  double at;
  // The total so far, so a repeated number means that nothing new was started.
  int previews;
};

struct LaunchCase {
  const char* name;
  std::optional<std::string> wallpaper;  // "MARQUO_WALLPAPER"
  Store store;
  Bundle bundle;
  Location location;
  Headline headline;
  Detail detail;
  bool settingsOpened;
  bool boxEnabled;  // after the answer (and the automatic step)
  bool automatic;   // the box ticked itself and the step ran
  std::vector<Moment> timeline;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const LaunchCase& input, std::ostream* out) {
  *out << input.name;
}

class UiInstallerApp : public InstallFixture {
 protected:
  void SetUp() override {
    // Qt needs the application object before any widget is made, so this comes before everything
    // else.
    ASSERT_NE(testing::widgetApplication(), nullptr);
    InstallFixture::SetUp();
    // Cleared so that a value from the surrounding shell cannot start the automatic step.
    mEnvironment.set("MARQUO_WALLPAPER", std::nullopt);
    mEnvironment.set("MARQUO_LOCATION", "deny");
    // The window's texts are chosen once per process; German, as the words test also picks it.
    mEnvironment.set("MARQUO_LANG", "de");
    mDisplays.emplace(mNoScreens);
    mBundle = mRoot / "carried/Marquo.saver";
    writeText(mBundle / "Contents/Info.plist", "<plist version=\"1.0\"><dict/></plist>\n");
  }

  // Call it after the store, bundle and environment are arranged, since the launch acts on them at
  // once.
  void launch(Location location = Location::Refused) {
    if (location == Location::Pending) mEnvironment.set("MARQUO_LOCATION", std::nullopt);
    mApp = std::make_unique<App>(std::make_unique<location::FakeLocationSource>(), mBundle);
    mApp->applicationDidFinishLaunching();
  }

  // Counts over all commands started so far and matches the whole command, so opening the settings
  // does not count as a preview.
  int previews() {
    const std::vector<process::Command> all = started();
    return static_cast<int>(std::count(all.begin(), all.end(), host({"--engine"})));
  }

  // Waits, boundedly, for the wallpaper step's rendering thread to hand its end back.
  void finishWallpaper() {
    // Uses the real clock because the rendering thread does not follow the manual one. runPending
    // lets the thread's result be handled on this thread, where the widgets live.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!mApp->bar().isHidden() && std::chrono::steady_clock::now() < deadline) {
      mLoop.runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A fatal failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(mApp->bar().isHidden()) << "the wallpaper step never ended";
  }

  // The texts come in the order findChildren gives, and the launch test relies on the headline
  // being first and the detail second. isHidden asks whether the label itself was hidden, whatever
  // the state of its parents.
  std::vector<std::string> labels() const {
    std::vector<std::string> texts;
    for (const QLabel* label : mApp->window()->findChildren<QLabel*>()) {
      if (!label->isHidden() && !label->text().isEmpty()) texts.push_back(label->text().toStdString());
    }
    return texts;
  }

  bool previewButtonShown() const {
    for (const QPushButton* button : mApp->window()->findChildren<QPushButton*>()) {
      if (button->text().toStdString() == Words::now().preview) return !button->isHidden();
    }
    return false;
  }

  log::Capture mLog;
  NoScreens mNoScreens;
  std::optional<DisplaysOverride> mDisplays;
  fs::path mBundle;
  // Declared last, so it is destroyed first, while the display override and the log capture it may
  // use still exist. The override in turn goes before mNoScreens, which it was given.
  std::unique_ptr<App> mApp;
};

class UiInstallerLaunch : public UiInstallerApp, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(UiInstallerLaunch, FollowsItsTimeline) {
  const LaunchCase& input = GetParam();
  const Words& t = Words::now();
  if (input.store == Store::Present) placeFixtureStore();
  // The path handed to App stays the same but leads nowhere, which makes the copy fail.
  if (input.bundle == Bundle::Missing) fs::remove_all(mBundle);
  mEnvironment.set("MARQUO_WALLPAPER", input.wallpaper);
  launch(input.location);

  ASSERT_NE(mApp->window(), nullptr);
  EXPECT_EQ(mApp->window()->windowTitle().toStdString(), "Marquo!");
  const std::vector<std::string> texts = labels();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], input.headline == Headline::Done ? t.done : t.almost);
  if (input.detail == Detail::CopyError) {
    // Copies again to obtain the expected message. If this copy succeeded, the placeholder would
    // not match the label and the test would fail.
    EXPECT_EQ(texts[1], Install::copySaver(mBundle).error.value_or("(installed)"));
  } else {
    EXPECT_EQ(texts[1], input.detail == Detail::Link ? t.link : t.choose);
  }
  EXPECT_EQ(previewButtonShown(), input.headline == Headline::Done);
  const auto settings = host({"--settings", std::string(Install::panes()[0])});
  const std::vector<process::Command> all = started();
  EXPECT_EQ(std::count(all.begin(), all.end(), settings), input.settingsOpened ? 1 : 0);

  // The step has begun but its end has not been handled yet: the box is ticked and locked, and the
  // preview is still held back.
  if (input.automatic) {
    EXPECT_TRUE(mApp->wall()->isChecked());
    EXPECT_FALSE(mApp->wall()->isEnabled());
    EXPECT_EQ(mApp->wallNote().text().toStdString(), t.drawing);
    EXPECT_EQ(previews(), 0);
    finishWallpaper();
    EXPECT_EQ(mApp->wallNote().text().toStdString(), t.wallFailed);
    EXPECT_FALSE(mApp->wall()->isChecked());
  } else {
    EXPECT_FALSE(mApp->wall()->isChecked());
    EXPECT_TRUE(mApp->wallNote().isHidden());
  }
  EXPECT_EQ(mApp->wall()->isEnabled(), input.boxEnabled);
  double now = 0;
  for (const Moment& moment : input.timeline) {
    // advance takes a step while the moments are absolute: 0, 1.49, 1.5 and 3600 become steps of
    // 0, 1.49, 0.01 and 3598.5 seconds.
    mLoop.advance(moment.at - now);
    now = moment.at;
    EXPECT_EQ(previews(), moment.previews) << "at +" << moment.at << " s";
  }
  EXPECT_FALSE(mApp->latitude().has_value());
}

// Brackets the delay from both sides, nothing at 1.49 s and one start at 1.5 s, then shows that an
// hour brings no second one.
const std::vector<Moment> PREVIEW_ONCE = {{0, 0}, {1.49, 0}, {1.5, 1}, {3600, 1}};
const std::vector<Moment> NO_PREVIEW = {{0, 0}, {1.5, 0}, {3600, 0}};

// MARQUO_WALLPAPER starts the step only as "1"; "true" leaves it to the user. A failed copy does
// not stop the automatic step, but no preview follows it and the settings stay closed. An
// unanswered location keeps both the box and the preview waiting.
INSTANTIATE_TEST_SUITE_P(
    Ui, UiInstallerLaunch,
    ::testing::Values(
        LaunchCase{"SelectedLocationRefused", std::nullopt, Store::Present, Bundle::Present,
                   Location::Refused, Headline::Done, Detail::Link, false, true, false, PREVIEW_ONCE},
        LaunchCase{"WallpaperTrueWaitsForTheUser", "true", Store::Present, Bundle::Present, Location::Refused,
                   Headline::Done, Detail::Link, false, true, false, PREVIEW_ONCE},
        LaunchCase{"WallpaperOneSetsItBeforeThePreview", "1", Store::Present, Bundle::Present,
                   Location::Refused, Headline::Done, Detail::Link, false, true, true, PREVIEW_ONCE},
        LaunchCase{"LocationUnansweredKeepsTheBoxOff", std::nullopt, Store::Present, Bundle::Present,
                   Location::Pending, Headline::Done, Detail::Link, false, false, false, NO_PREVIEW},
        LaunchCase{"SelectionFailedOpensTheSettings", std::nullopt, Store::Missing, Bundle::Present,
                   Location::Refused, Headline::Almost, Detail::Choose, true, true, false, NO_PREVIEW},
        LaunchCase{"CopyFailedShowsTheError", "1", Store::Present, Bundle::Missing, Location::Refused,
                   Headline::Almost, Detail::CopyError, false, true, true, NO_PREVIEW}),
    [](const ::testing::TestParamInfo<LaunchCase>& param) { return param.param.name; });

TEST(InstallerAppSizes, ScreensOfOneSizeGiveOnePictureAndSizesGoInTextOrder) {
  const std::vector<Screen> screens = {{"DP-1", 1920, 1080, 1, "A"},
                                       {"DP-2", 1280, 800, 2, "B"},
                                       {"HDMI-1", 1920, 1080, 3, "C"},
                                       {"DP-3", 640, 400, 4, "D"}};
  // The two 1920x1080 screens share one entry. Sizes compare as text, so 640x400 comes last
  // although it is the smallest, because "6" sorts after "1".
  EXPECT_EQ(App::wallpaperSizes(screens), (std::vector<std::string>{"1280x800", "1920x1080", "640x400"}));
  EXPECT_EQ(App::wallpaperSizes({}), std::vector<std::string>{});
}

TEST_F(UiInstallerApp, AWallpaperTheUserTicksAfterThePreviewBringsNoSecondOneAndMayBeTriedAgain) {
  const Words& t = Words::now();
  placeFixtureStore();
  launch();
  mLoop.advance(App::PREVIEW_DELAY);
  ASSERT_EQ(previews(), 1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    // Cleared for each attempt, so the first and last messages below belong to this one.
    mLog.clear();
    QTest::mouseClick(mApp->wall(), Qt::LeftButton);
    EXPECT_TRUE(mApp->wall()->isChecked());
    EXPECT_FALSE(mApp->wall()->isEnabled());
    EXPECT_FALSE(mApp->bar().isHidden());
    EXPECT_EQ(mApp->wallNote().text().toStdString(), t.drawing);
    finishWallpaper();
    EXPECT_EQ(mApp->wallNote().text().toStdString(), t.wallFailed);
    EXPECT_FALSE(mApp->wall()->isChecked());
    EXPECT_TRUE(mApp->wall()->isEnabled());
    const std::vector<std::string> lines = mLog.messages();
    ASSERT_FALSE(lines.empty());
    // The list of sizes after "drawing " is empty because there are no screens.
    EXPECT_EQ(lines.front(), "Marquo wallpaper: drawing ");
    EXPECT_EQ(lines.back(), "Marquo wallpaper: FAILED in 0.0 s");
  }
  // Long enough for a preview wrongly scheduled by either attempt to show up in the count.
  mLoop.advance(3600);
  EXPECT_EQ(previews(), 1);
  // Unticked, the box's action does nothing.
  mApp->setWallpaper();
  EXPECT_TRUE(mApp->bar().isHidden());
}

TEST_F(UiInstallerApp, TheWindowGrowsWithItsNoteAndClosingItQuits) {
  placeFixtureStore();
  launch();
  const int before = mApp->window()->height();
  QTest::mouseClick(mApp->wall(), Qt::LeftButton);
  // The window must grow on the click itself, before the step has ended.
  EXPECT_GT(mApp->window()->height(), before);
  finishWallpaper();
  // Every line of the note is inside the window.
  const QLabel& note = mApp->wallNote();
  // The note wraps, so the height it needs depends on its width; less than that would cut lines
  // off.
  EXPECT_GE(note.height(), note.heightForWidth(note.width()));
  // Maps the note's bottom edge into window coordinates, since its own are relative to the label.
  EXPECT_LE(note.mapTo(mApp->window(), QPoint(0, note.height())).y(), mApp->window()->height());
  mApp->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(mApp->window()));
  // Return closes the window, and the program's main loop ends with it; the watchdog ends a
  // loop that would not end with status 1.
  QTimer::singleShot(0, mApp->window(), [this] { QTest::keyClick(mApp->window(), Qt::Key_Return); });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  watchdog.start(30000);
  // Status 0 means that closing the window ended the loop; the watchdog would have given 1.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(mApp->window()->isHidden());
}

}  // namespace
}  // namespace marquo::installer
