/*
 * Drives the location row of the options through its Qt widgets and checks the texts it shows, the
 * pick it stores and the application it starts. The city comes from the user's pick in the store,
 * else from the fix in the location file, else from an answer about the internet address. A row
 * takes these up when it is made, so tests write the store and the file before calling make().
 * Starting the location application is recorded rather than done, and its end is noticed by
 * polling on a loop that the tests advance by hand.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "locator/file/location_file.h"
#include "locator/location_app_bundle.h"
#include "platform/cal/user_settings.h"
#include "platform/log/log.h"
#include "platform/loop/manual_loop.h"
#include "platform/process/recording_processes.h"
#include "saver/options/location_row.h"
#include "tests/scoped_environment.h"
#include "tests/temporary_folder.h"

namespace marquo {
namespace {

class UiLocationRow : public ::testing::Test {
 protected:
  // The language is fixed because the tests compare English texts. The home is a temporary folder,
  // and the override has to stand before LocationFile::path() is asked for, or the file would be
  // sought in the real home.
  void SetUp() override {
    environment.set("MARQUO_RESOURCES", std::string(MARQUO_BUNDLE_RESOURCES));
    cal::UserSettings settings = cal::UserSettings::fromEnvironment();
    settings.languages = {"en"};
    settings.home = home.path().string();
    user.emplace(settings);
    store.emplace(defaults::Store::atPath(home.path() / "saver.json"));
  }
  // The row holds pointers to the store and the loop, so it goes before the fixture's members do.
  // Deleting null is harmless when no row was made.
  void TearDown() override { delete row; }

  // Frees the former row first, so a test may call this repeatedly to have the store and the file
  // read afresh. References to the earlier row are void afterwards.
  LocationRow& make() {
    delete row;
    LocationRow::Parts parts;
    parts.store = &*store;
    parts.loop = &loop;
    parts.changed = [this] { ++weatherChanges; };
    // The question is kept, not answered, which lets a test choose when the answer comes, or give
    // more than one.
    parts.ipCity = [this](LocationRow::CityAnswer done) { cityAsks.push_back(std::move(done)); };
    parts.pluginBundle = home.path() / "Marquo.saver";
    row = LocationRow::make(parts);
    // LocationRow has a show() of its own, which hides the widget's; the qualified name reaches
    // the one that puts the window on screen.
    row->QWidget::show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(row));
    return *row;
  }
  // Writes the location file and moves its time on, as a new run of the application would.
  void writeLocation(const std::string& text) {
    const std::filesystem::path path = *LocationFile::path();
    std::filesystem::create_directories(path.parent_path());
    const bool existed = std::filesystem::exists(path);
    const auto before = existed ? std::filesystem::last_write_time(path) : std::filesystem::file_time_type{};
    std::ofstream(path, std::ios::trunc) << text;
    // Two writes in quick succession could carry the same file time and pass for no change. Two
    // seconds on top of the former time make the difference certain.
    if (existed) std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
  }
  void searchFor(const QString& text) {
    row->field()->setText(text);
    QTest::keyClick(row->field(), Qt::Key_Return);
  }
  QString value() const { return row->value()->text(); }
  // A hidden label may still hold an old text, so a hidden hint counts as none.
  QString hint() const { return row->hint()->isHidden() ? QString() : row->hint()->text(); }

  testing::TemporaryFolder home;
  testing::ScopedEnvironment environment;
  std::optional<cal::UserOverride> user;
  std::optional<defaults::Store> store;
  loop::ManualLoop loop;
  log::Capture logs;
  process::RecordingProcesses processes;
  process::ProcessesOverride processOverride{processes};
  LocationRow* row = nullptr;
  int weatherChanges = 0;
  std::vector<LocationRow::CityAnswer> cityAsks;
};

TEST_F(UiLocationRow, ShowsThePickTheFixOrTheInternetAddressAsTheSource) {
  // Both a pick and a fix are present, and the pick must win.
  ASSERT_TRUE(Where::setPick(*store, Where::Pick{"Zürich", 47.4, 8.5}));
  writeLocation(R"({"lat":37.57,"lon":126.98})");
  make();
  EXPECT_EQ(value(), "Zürich · Set by you");
  EXPECT_EQ(row->value()->toolTip(), value());
  EXPECT_FALSE(row->automatic()->isHidden());
  EXPECT_EQ(hint(), "");

  ASSERT_TRUE(Where::setPick(*store, std::nullopt));
  make();
  EXPECT_EQ(value(), "Seoul · Location Services");
  EXPECT_TRUE(row->automatic()->isHidden());
  // With a pick or a fix at hand there is no need to ask for the internet address's city.
  EXPECT_TRUE(cityAsks.empty());

  writeLocation(R"({"denied":true})");
  make();
  EXPECT_EQ(value(), "By internet address");
  EXPECT_EQ(hint(), "Turn it on in System Settings → Privacy & Security → Location Services");
  ASSERT_EQ(cityAsks.size(), 1u);
  // An answer without a city leaves the plain text standing. The kept callback is then called a
  // second time, now with a city, and the name is put in front.
  cityAsks.back()(std::nullopt);
  EXPECT_EQ(value(), "By internet address");
  cityAsks.back()("Berlin");
  EXPECT_EQ(value(), "Berlin · By internet address");
  EXPECT_EQ(row->field()->placeholderText(), "Search city ⏎");
  EXPECT_EQ(row->field()->toolTip(), "GeoNames · CC BY 4.0");
}

TEST_F(UiLocationRow, ReturnOffersAtMostEightCitiesAndAPickIsStoredToATenthOfADegree) {
  make();
  searchFor("zürich");
  ASSERT_NE(row->menu(), nullptr);
  const QList<QAction*> offered = row->menu()->actions();
  ASSERT_FALSE(offered.isEmpty());
  EXPECT_LE(offered.size(), 8);
  EXPECT_TRUE(offered.front()->text().startsWith("Zurich") || offered.front()->text().startsWith("Zürich"));
  // Triggering the menu's action stands for the user's choice; it stores the pick, empties the
  // field and reports one change of the weather's place.
  offered.front()->trigger();
  const std::optional<Where::Pick> pick = Where::pick(*store);
  ASSERT_TRUE(pick.has_value());
  // Zürich, to a tenth of a degree.
  EXPECT_NEAR(pick->lat, 47.37, 0.1);
  EXPECT_NEAR(pick->lon, 8.55, 0.1);
  // Ten times a value stored to a tenth is whole: 47.4 gives 474, while 47.37 would give 473.7 and
  // fail.
  EXPECT_NEAR(pick->lat * 10, std::round(pick->lat * 10), 1e-9);
  EXPECT_NEAR(pick->lon * 10, std::round(pick->lon * 10), 1e-9);
  EXPECT_EQ(value(), QString::fromStdString(pick->name) + " · Set by you");
  EXPECT_EQ(row->field()->text(), "");
  EXPECT_EQ(weatherChanges, 1);
  EXPECT_FALSE(row->automatic()->isHidden());

  // A short text with many matches shows that the list is cut at eight.
  searchFor("san");
  EXPECT_EQ(row->menu()->actions().size(), 8);

  searchFor("qqxqzzv");
  ASSERT_EQ(row->menu()->actions().size(), 1);
  EXPECT_EQ(row->menu()->actions().front()->text(), "No match");
  // The single entry is there to be read; being disabled, it cannot be chosen as a city.
  EXPECT_FALSE(row->menu()->actions().front()->isEnabled());

  // Going back to automatic removes the pick, which is a change of place too, hence the second
  // count.
  QTest::mouseClick(row->automatic(), Qt::LeftButton);
  EXPECT_FALSE(Where::pick(*store).has_value());
  EXPECT_TRUE(row->automatic()->isHidden());
  EXPECT_EQ(weatherChanges, 2);
}

TEST_F(UiLocationRow, ReturnInAnEmptyFieldOpensNoMenu) {
  make();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The event is sent by hand because keyClick would keep its own, and the test needs to see
  // whether this one was accepted. Left unaccepted, Return stays free for the widgets around the
  // field.
  QApplication::sendEvent(row->field(), &press);
  EXPECT_EQ(row->menu(), nullptr);
  EXPECT_FALSE(press.isAccepted());
}

TEST_F(UiLocationRow, AnInternetAddressAnswerAfterAPickLeavesThePickedCity) {
  make();
  ASSERT_EQ(cityAsks.size(), 1u);
  searchFor("zürich");
  row->menu()->actions().front()->trigger();
  const QString picked = value();
  // The question was asked before the pick was made, and its late answer must not write over the
  // chosen city.
  cityAsks.front()("Berlin");
  EXPECT_EQ(value(), picked);
}

TEST_F(UiLocationRow, AFailedStartShowsTheNoFixHintAndKeepsThePick) {
  ASSERT_TRUE(Where::setPick(*store, Where::Pick{"Zürich", 47.4, 8.5}));
  // The refusal is set before the click, so no process ever runs and there is nothing to poll. The
  // button is enabled again at once, and the pick stays because only a finished run clears it.
  processes.refuseStarts();
  make();
  QTest::mouseClick(row->refresh(), Qt::LeftButton);
  EXPECT_TRUE(row->refresh()->isEnabled());
  EXPECT_TRUE(Where::pick(*store).has_value());
  const std::vector<log::Entry> entries = logs.entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().message, "locate: not opened");
  EXPECT_EQ(entries.back().level, log::Level::Error);
  ASSERT_TRUE(Where::setPick(*store, std::nullopt));
  // The row's own show() reads the store again. With the pick gone, the hint of the failed start
  // comes into view.
  row->show();
  EXPECT_EQ(hint(), "Couldn't get your location just now");
}

TEST_F(UiLocationRow, AFinishedRunGoesAutomaticAndHintsByWhatItWroteToTheLocationFile) {
  struct Case {
    const char* name;
    std::optional<std::string> written;
    QString value;
    QString hint;
  };
  // The row judges a run by the file and not by how the process ended. In the first case the old
  // fix still names Seoul, but the untouched file brings the hint that no location was found.
  const Case cases[] = {
      {"an unchanged file", std::nullopt, "Seoul · Location Services", "Couldn't get your location just now"},
      {"a rewritten file", R"({"lat":52.52,"lon":13.40})", "Berlin · Location Services", ""},
      {"a denied file", R"({"denied":true})", "By internet address",
       "Turn it on in System Settings → Privacy & Security → Location Services"},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.name);
    // Each case begins with the same fix and a pick on top, so the cleared pick and the new text
    // can only come from the finished run.
    writeLocation(R"({"lat":37.57,"lon":126.98})");
    ASSERT_TRUE(Where::setPick(*store, Where::Pick{"Zürich", 47.4, 8.5}));
    make();
    QTest::mouseClick(row->refresh(), Qt::LeftButton);
    ASSERT_FALSE(processes.processes().empty());
    const std::shared_ptr<process::RecordedProcess> running = processes.processes().back();
    EXPECT_EQ(running->command().program, LocationApp::executable(home.path() / "Marquo.saver").string());
    EXPECT_TRUE(running->command().arguments.empty());
    EXPECT_FALSE(row->refresh()->isEnabled());
    // Three polls of a running process change nothing: the button stays disabled and the pick
    // stays in view.
    loop.advance(LocationRow::POLL_SECONDS * 3);
    EXPECT_FALSE(row->refresh()->isEnabled());
    EXPECT_EQ(value(), "Zürich · Set by you");
    // The file is written before the process finishes, as the row looks at it when a poll finds
    // the run ended.
    if (expected.written) writeLocation(*expected.written);
    running->finish();
    // Finishing alone does not reach the row; the next poll does, so the loop has to move on by
    // one interval.
    loop.advance(LocationRow::POLL_SECONDS);
    EXPECT_TRUE(row->refresh()->isEnabled());
    EXPECT_FALSE(Where::pick(*store).has_value());
    EXPECT_TRUE(row->automatic()->isHidden());
    EXPECT_EQ(value(), expected.value);
    EXPECT_EQ(hint(), expected.hint);
  }
}

TEST_F(UiLocationRow, ARowFreedWhileTheApplicationRunsIsNeverCalledBack) {
  make();
  QTest::mouseClick(row->refresh(), Qt::LeftButton);
  ASSERT_EQ(processes.processes().size(), 1u);
  delete row;
  // TearDown deletes the row again, so the pointer must not keep the freed address.
  row = nullptr;
  loop.advance(LocationRow::POLL_SECONDS * 2);
  // The process ends after the row is gone. A poll timer or callback still tied to the row would
  // touch freed memory in the advances before and after this.
  processes.processes().back()->finish();
  loop.advance(LocationRow::POLL_SECONDS * 2);
  EXPECT_EQ(weatherChanges, 0);
}

}  // namespace
}  // namespace marquo
