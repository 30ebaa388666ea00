/*
 * Checks how finished pictures become the desktop picture of every Space. The Spaces preferences
 * are turned into pairs of Space and display, each pair is matched with a connected screen and the
 * picture of its size, and the wallpaper store is rewritten with new entries after a backup. When
 * no pair matches, the desktop's own setting is tried instead. The first tests call the pure steps
 * on small trees; the fixture's tests run the whole placement on files in a temporary home, with a
 * list of screens they can change and a record of the commands started.
 */
#include "installer/wallpaper/placement.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "installer/wallpaper/displays.h"
#include "platform/plist/property_list.h"
#include "tests/fakes/plistlib.h"
#include "tests/installer/install_fixture.h"

namespace marquo::installer {
namespace {

using Wallpaper::Pair;

constexpr const char* FIRST_SPACE = "6D2C1F0A-7B4E-4C39-9E61-0F3A2B5C8D71";
constexpr const char* SECOND_SPACE = "A1B2C3D4-0000-4000-8000-000000000002";
constexpr const char* SCREEN_ID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";

// The list is public so that a test can change the connected screens between two placements; each
// call returns the list as it stands then.
class FixtureDisplays : public Displays {
 public:
  std::vector<Screen> screens() override { return list; }
  std::vector<Screen> list;
};

fs::path spacesFixture() {
  return fs::path(MARQUO_SOURCE_DIR) / "tests/fixtures/installer/spaces.xml";
}

// An unreadable file gives an empty value, so a broken fixture shows up as a failed comparison in
// the test that uses it.
plist::Value readTree(const fs::path& file) {
  return plist::read(fileBytes(file)).value_or(plist::Value());
}

// A Spaces preferences tree of monitors, each (identifier or none, [(type, uuid)]).
plist::Value preferences(
    const std::vector<std::pair<const char*, std::vector<std::pair<int, const char*>>>>& monitors) {
  plist::Array list;
  for (const auto& [identifier, spaces] : monitors) {
    plist::Array spaceList;
    for (const auto& [type, uuid] : spaces)
      spaceList.push_back(plist::Dictionary{{"type", type}, {"uuid", uuid}});
    plist::Dictionary monitor{{"Spaces", std::move(spaceList)}};
    // A null identifier leaves the key out altogether, which is a different case from an empty
    // text. A Space's uuid is written even when it is empty.
    if (identifier) monitor.set("Display Identifier", identifier);
    list.push_back(std::move(monitor));
  }
  return plist::Dictionary{{"SpacesDisplayConfiguration",
                            plist::Dictionary{{"Management Data", plist::Dictionary{{"Monitors", list}}}}}};
}

TEST(WallpaperSpaces, TheMainMonitorAloneShowsItsSpacesOnEveryDisplay) {
  const auto pairs = Wallpaper::spacesIn(preferences({{"Main", {{0, "S1"}, {0, "S2"}}}}), {"D1", "D2"});
  // Every Space is paired with every display, Spaces in the outer order: two Spaces on two
  // displays give four pairs. Without displays there is nothing to pair.
  EXPECT_EQ(pairs, (std::vector<Pair>{{"S1", "D1"}, {"S1", "D2"}, {"S2", "D1"}, {"S2", "D2"}}));
  EXPECT_TRUE(Wallpaper::spacesIn(preferences({{"Main", {{0, "S1"}}}}), {}).empty());
}

TEST(WallpaperSpaces, BesideOtherMonitorsMainIsTheFirstDisplayAndEveryOtherNamesItsOwn) {
  // The fixture: "Main" with two desktop Spaces, a full-screen one, one without an identifier
  // and one whose type is text; a second monitor; one without Spaces (not counted); one without
  // an identifier.
  const auto pairs = Wallpaper::spacesIn(readTree(spacesFixture()), {"D1", "D2"});
  // D2 gets no pair although it was passed in, since Main stands for the first display only here.
  // EDID-SECOND comes from the preferences and is returned although it is not among the displays
  // passed in; the match with connected screens comes later, in set().
  EXPECT_EQ(pairs, (std::vector<Pair>{{FIRST_SPACE, "D1"},
                                      {SECOND_SPACE, "D1"},
                                      {"B3B3B3B3-0000-4000-8000-000000000003", "EDID-SECOND"}}));
}

TEST(WallpaperSpaces, EntriesWithoutAnIdentifierGiveNoPair) {
  const struct {
    const char* name;
    plist::Value tree;
    std::vector<std::string> ids;
  } cases[] = {
      {"a Space without uuid", preferences({{"Main", {{0, ""}}}}), {"D1"}},
      {"a monitor without identifier", preferences({{nullptr, {{0, "S1"}}}}), {""}},
      {"an empty display id", preferences({{"Main", {{0, "S1"}}}}), {""}},
      {"another type", preferences({{"Main", {{2, "S1"}}}}), {"D1"}},
      {"no monitors", plist::Dictionary{{"SpacesDisplayConfiguration", "odd"}}, {"D1"}},
  };
  // Each tree lacks one thing a pair needs, or has text where a dictionary belongs. The answer
  // must be an empty list in each case, since a pair with an empty half would become a store entry
  // under an empty key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Wallpaper::spacesIn(c.tree, c.ids).empty());
  }
}

TEST(WallpaperEntry, AnExistingEntryKeepsItsKeysAndIdleLosesLinkedAndBecomesIndividual) {
  const plist::Value existing =
      plist::Dictionary{{"Idle", "mine"}, {"Linked", true}, {"Type", "linked"}, {"Extra", 5}};
  const plist::Date now{800000000};
  // The third argument is an idle choice to fall back on. Here the entry has its own, so "mine"
  // stays and "lent" is not used.
  const plist::Dictionary made = Wallpaper::entry(&existing, "/home/x/Marquo-Sky-8x8.heic", "lent", now);
  EXPECT_EQ(*made.find("Idle"), plist::Value("mine"));
  EXPECT_EQ(*made.find("Extra"), plist::Value(5));
  EXPECT_EQ(*made.find("Type"), plist::Value("individual"));
  EXPECT_FALSE(made.contains("Linked"));
  const auto* desktop = made.findDictionary("Desktop");
  ASSERT_TRUE(desktop);
  EXPECT_EQ(*desktop->find("LastSet"), plist::Value(now));
  EXPECT_EQ(*desktop->find("LastUse"), plist::Value(now));

  // A value of the wrong type counts as no entry at all: the result equals the one for a null
  // pointer, with the lent idle choice filled in.
  const plist::Value notADictionary = "text";
  const plist::Dictionary fresh = Wallpaper::entry(&notADictionary, "/x.heic", "lent", now);
  EXPECT_EQ(*fresh.find("Idle"), plist::Value("lent"));
  EXPECT_EQ(Wallpaper::entry(nullptr, "/x.heic", "lent", now), fresh);
}

class WallpaperPlacement : public InstallFixture {
 protected:
  void SetUp() override {
    InstallFixture::SetUp();
    // The override is set up after the base fixture and keeps looking at mDisplays, so tests may
    // still edit the list after SetUp.
    mDisplaysOverride.emplace(mDisplays);
    mDisplays.list = {{"DP-1", 2880, 1800, 66, SCREEN_ID}};
    mPicture = mHome / "Library/Application Support/Marquo/Marquo-Sky-2880x1800.heic";
    // The key is the screen's size in pixels as text; a screen whose size has no key here gets no
    // picture.
    mFiles = {{"2880x1800", mPicture}};
    // The variable may be set in the shell that runs the tests. Cleared, it keeps the fallback
    // through the desktop setting out of every test but the one that sets it.
    unsetenv("XDG_CURRENT_DESKTOP");
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a value set by one test would otherwise
    // reach the next.
    unsetenv("XDG_CURRENT_DESKTOP");
    InstallFixture::TearDown();
  }

  void placeSpaces() {
    writeBytes(mHome / "Library/Preferences/com.apple.spaces.plist", fileBytes(spacesFixture()));
  }

  std::string line(const char* space) const {
    return std::string("Space '") + space + "' on DP-1 2880x1800 \u2192 " + mPicture.string();
  }

  // A desktop entry as plistlib reads it, its choice's configuration decoded too.
  json::Value desktopOf(const json::Value& entry) {
    // Works on a copy, so the caller's tree keeps its undecoded text. choice refers into that
    // copy, which is how the decoded configuration ends up in the returned value.
    json::Value desktop = entry["Desktop"];
    json::Value& choice = desktop["Content"]["Choices"][0];
    // Binary data arrives as text with a tag of five characters before the hex digits. The loop
    // turns each pair of digits into one byte: "62" becomes 98.
    const std::string hex = choice["Configuration"].get<std::string>().substr(5);
    plist::Data bytes;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
    // The reader takes a path, so the nested property list goes through a scratch file, which each
    // call overwrites.
    writeBytes(mRoot / "configuration.plist", bytes);
    choice["Configuration"] = testing::readWithPlistlib(mRoot / "configuration.plist");
    return desktop;
  }

  // The spaces of the path must appear as %20 in the address, while mRoot is put in as it is and
  // so must hold no character that needs escaping. The dates are exact, which holds only if set()
  // takes the time from the fixture's clock.
  json::Value expectedDesktop() const {
    const std::string address =
        "string:file://" + mRoot.string() +
        "/home%20of%20x/Library/Application%20Support/Marquo/Marquo-Sky-2880x1800.heic";
    const json::Value choice = {
        {"Configuration", {{"type", "string:imageFile"}, {"url", {{"relative", address}}}}},
        {"Files", json::Value::array()},
        {"Provider", "string:com.apple.wallpaper.choice.image"}};
    return {{"Content", {{"Choices", {choice}}, {"Shuffle", "string:$null"}}},
            {"LastSet", "date:2024-01-01T00:00:00"},
            {"LastUse", "date:2024-01-01T00:00:00"}};
  }

  FixtureDisplays mDisplays;
  // Declared after mDisplays and so destroyed before it: the override ends while the object it
  // refers to still exists.
  std::optional<DisplaysOverride> mDisplaysOverride;
  fs::path mPicture;
  std::map<std::string, fs::path> mFiles;
};

TEST_F(WallpaperPlacement, EverySpaceOfTheScreenGetsThePictureAndTheStoreKeepsTheRest) {
  placeFixtureStore();
  placeSpaces();
  const auto lines = Wallpaper::set(mFiles);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{line(FIRST_SPACE), line(SECOND_SPACE)}));

  // The fixture file is not touched by the placement and serves as the state before; only the copy
  // in the temporary home is rewritten.
  const json::Value before = testing::readWithPlistlib(fixtureStore());
  json::Value after = testing::readWithPlistlib(store());
  ASSERT_TRUE(after.is_object());
  EXPECT_EQ(after["Telemetry"], before["Telemetry"]) << "unknown keys are kept";

  const json::Value& first = after["Spaces"][FIRST_SPACE];
  EXPECT_EQ(desktopOf(first["Displays"][SCREEN_ID]), expectedDesktop());
  // Only the entry under the screen's identifier and the Space's default change; the one under
  // "Main" stays as it was.
  EXPECT_EQ(first["Displays"]["Main"], before["Spaces"][FIRST_SPACE]["Displays"]["Main"]);
  EXPECT_EQ(desktopOf(first["Default"]), expectedDesktop());
  EXPECT_EQ(first["Default"]["Idle"], json::Value::object()) << "its own idle entry stays";
  EXPECT_EQ(first["Default"]["Type"], "string:individual");
  EXPECT_EQ(desktopOf(after["Spaces"][SECOND_SPACE]["Default"]), expectedDesktop());
  EXPECT_EQ(after["Spaces"][SECOND_SPACE]["Default"]["Idle"], before["AllSpacesAndDisplays"]["Idle"])
      << "a new entry borrows the idle choice of all Spaces";
  // The preferences do pair this Space with EDID-SECOND, but no connected screen has that
  // identifier, so the pair is dropped.
  EXPECT_FALSE(after["Spaces"].contains("B3B3B3B3-0000-4000-8000-000000000003")) << "no screen shows it";
  EXPECT_FALSE(after["Spaces"].contains("")) << "no entry without an identifier";

  EXPECT_EQ(desktopOf(after["Displays"][SCREEN_ID]), expectedDesktop());
  EXPECT_EQ(after["Displays"][SCREEN_ID]["Idle"], json::Value::object());
  EXPECT_EQ(desktopOf(after["SystemDefault"]), expectedDesktop());

  // The entry for all Spaces gives up its desktop part and its link and is left with the idle
  // choice alone, the one lent to the second Space's new entry above.
  const json::Value& all = after["AllSpacesAndDisplays"];
  EXPECT_FALSE(all.contains("Desktop"));
  EXPECT_FALSE(all.contains("Linked"));
  EXPECT_EQ(all["Type"], "string:idle");
  EXPECT_EQ(all["Idle"], before["AllSpacesAndDisplays"]["Idle"]);
}

TEST_F(WallpaperPlacement, WithTwoScreensMainGoesToTheFirstAndTheOtherMonitorToItsOwnDisplay) {
  placeFixtureStore();
  placeSpaces();
  const fs::path second = mHome / "Library/Application Support/Marquo/Marquo-Sky-1920x1080.heic";
  // The identifier equals that of the second monitor in the fixture, so the third Space now finds
  // its screen. It also needs a picture of 1920x1080, added next.
  mDisplays.list.push_back({"HDMI-1", 1920, 1080, 67, "EDID-SECOND"});
  mFiles["1920x1080"] = second;
  const auto lines = Wallpaper::set(mFiles);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{
                        line(FIRST_SPACE), line(SECOND_SPACE),
                        "Space 'B3B3B3B3-0000-4000-8000-000000000003' on HDMI-1 1920x1080 \u2192 " +
                            second.string()}));
  const json::Value after = testing::readWithPlistlib(store());
  EXPECT_FALSE(after["Spaces"][FIRST_SPACE]["Displays"].contains("EDID-SECOND"))
      << "Main is the first screen only";
  EXPECT_TRUE(after["Spaces"]["B3B3B3B3-0000-4000-8000-000000000003"]["Displays"].contains("EDID-SECOND"));
  EXPECT_TRUE(after["Displays"].contains("EDID-SECOND"));
  EXPECT_TRUE(after["Displays"].contains(SCREEN_ID));
  EXPECT_EQ(desktopOf(after["SystemDefault"]), expectedDesktop()) << "the first screen's picture";
}

TEST_F(WallpaperPlacement, TheFirstPlacementTakesTheBackupThatIsMissingAndLaterOnesKeepIt) {
  placeFixtureStore();
  placeSpaces();
  ASSERT_TRUE(Wallpaper::set(mFiles));
  // The backup holds the bytes from before the first write, so it must be taken before the store
  // is replaced.
  EXPECT_EQ(fileBytes(backupFile()), fileBytes(fixtureStore()));

  const auto firstWritten = fileBytes(store());
  // Without a minute between them the two placements could write the same dates and thus the same
  // bytes, and the last check would fail.
  mLoop.advance(60);
  ASSERT_TRUE(Wallpaper::set(mFiles));
  EXPECT_EQ(fileBytes(backupFile()), fileBytes(fixtureStore())) << "the backup of the user's own store stays";
  EXPECT_NE(fileBytes(store()), firstWritten) << "written again with new dates";
}

TEST_F(WallpaperPlacement, WithoutAMatchingSpaceTheDesktopSettingSetsEachScreen) {
  placeFixtureStore();
  // The only monitor in these preferences is not connected, so no pair matches and the fallback is
  // reached.
  writeBytes(mHome / "Library/Preferences/com.apple.spaces.plist",
             plist::writeBinary(preferences({{"EDID-ELSEWHERE", {{0, "S9"}}}})).value());
  // The variable is a list separated by colons; GNOME must be found although it is not the first
  // name.
  setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
  const auto lines = Wallpaper::set(mFiles);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"current Space of DP-1 2880x1800 \u2192 " + mPicture.string() +
                                              " (store not written)"}));
  EXPECT_EQ(fileBytes(store()), fileBytes(fixtureStore())) << "not written at all";
  const std::string address = "file://" + mRoot.string() +
                              "/home%20of%20x/Library/Application%20Support/Marquo/Marquo-Sky-2880x1800.heic";
  const std::vector<process::Command> gsettings = {
      {"gsettings",
       {"set", "org.gnome.desktop.background", "picture-uri", address},
       process::Output::Discard},
      {"gsettings",
       {"set", "org.gnome.desktop.background", "picture-uri-dark", address},
       process::Output::Discard}};
  // The whole record is compared, so the light and the dark setting must be started in this order
  // and no other command may run.
  EXPECT_EQ(started(), gsettings);
}

TEST_F(WallpaperPlacement, FailsWhenNothingCanBeSet) {
  placeFixtureStore();
  placeSpaces();
  Screen unnumbered = mDisplays.list.front();
  unnumbered.number.reset();
  Screen tooLarge = mDisplays.list.front();
  // 1 << 32 is 4294967296, one more than the largest number 32 bits can hold.
  tooLarge.number = 1ull << 32;
  const struct {
    const char* name;
    std::vector<Screen> screens;
  } cases[] = {
      {"no screen at all", {}},
      {"a screen without a picture of its size", {{"HDMI-2", 1920, 1080, 70, "EDID-X"}}},
      {"a screen without a display number", {unnumbered}},
      {"a display number beyond 32 bits", {tooLarge}},
  };
  // Spaces are in place in all cases, so it is the screen that stops the placement. The cases
  // share one store, and each checks that it is unchanged before the next begins.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mDisplays.list = c.screens;
    EXPECT_FALSE(Wallpaper::set(mFiles));
    EXPECT_EQ(fileBytes(store()), fileBytes(fixtureStore()));
    EXPECT_TRUE(started().empty());
  }
}

TEST_F(WallpaperPlacement, WithoutSpacesOrADesktopSettingTheResultIsAFailure) {
  // placeSpaces() is left out here and the desktop variable is unset, so both ways of setting a
  // picture are closed.
  placeFixtureStore();
  EXPECT_FALSE(Wallpaper::set(mFiles)) << "no Spaces file, and no desktop to ask";
  EXPECT_EQ(fileBytes(store()), fileBytes(fixtureStore()));
}

}  // namespace
}  // namespace marquo::installer
