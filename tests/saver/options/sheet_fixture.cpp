/*
 * Prepares and drives one options window at a time for the suites built on it. SetUp puts the
 * resources path, English and the recorded processes in force once the base fixture is ready. A
 * test may then store a look or change the language before open() makes a new link and a window on
 * it. TearDown frees the window first, then what it used.
 */
#include "tests/saver/options/sheet_fixture.h"

#include <QApplication>
#include <QTest>
#include <fstream>

#include "locator/file/location_file.h"

namespace marquo::testing {

SheetFixture::SheetFixture() = default;
SheetFixture::~SheetFixture() = default;

void SheetFixture::SetUp() {
  LinkFixture::SetUp();
  environment.set("MARQUO_RESOURCES", std::string(MARQUO_BUNDLE_RESOURCES));
  speak("en");
  processOverride.emplace(processes);
}

void SheetFixture::TearDown() {
  // The window was made on *sheetLink, so it goes before the link. The QPointer is null once the
  // window has been freed elsewhere, and deleting null does nothing.
  delete window.data();
  sheetLink.reset();
  processOverride.reset();
  user.reset();
}

void SheetFixture::speak(const std::string& language) {
  user.reset();
  cal::UserSettings settings = cal::UserSettings::fromEnvironment();
  settings.languages = {language};
  settings.home = home.path().string();
  user.emplace(settings);
}

void SheetFixture::storeLook(const SaverLook& look) {
  const std::string bytes = json::dump(toJson(look));
  ASSERT_TRUE(store->set("look", defaults::Value(defaults::Data(bytes.begin(), bytes.end()))));
}

LocationRow::Parts SheetFixture::placeParts() {
  LocationRow::Parts parts;
  parts.store = store.get();
  parts.loop = &loop;
  parts.changed = [this] { ++weatherChanges; };
  parts.ipCity = [this](LocationRow::CityAnswer done) { cityAsks.push_back(std::move(done)); };
  parts.pluginBundle = home.path() / "Marquo.saver";
  return parts;
}

QWidget* SheetFixture::open(QWidget* parent) {
  delete window.data();
  sheetLink = std::make_unique<TestSheetLink>(make());
  window = Sheet::make(Sheet::Parts{*sheetLink, centre, loop,
                                    log::Logger("studio.pellwick.marquo.saver", "view"), placeParts()},
                       parent);
  opened = static_cast<SheetWindow*>(window.data());
  opened->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
  return opened;
}

void SheetFixture::writeLocationFile(const std::optional<std::string>& text) {
  const std::optional<std::filesystem::path> path = LocationFile::path();
  ASSERT_TRUE(path.has_value());
  if (!text) {
    // An absent file makes remove return false without throwing, so removing twice is fine.
    std::filesystem::remove(*path);
    return;
  }
  std::filesystem::create_directories(path->parent_path());
  std::ofstream file(*path, std::ios::trunc);
  file << *text;
}

}  // namespace marquo::testing
