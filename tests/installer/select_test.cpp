/*
 * Runs Install::select() and Install::rewrite() on a wallpaper store file in a temporary home and
 * checks what ends up on disk. A test puts a store in place, makes the call, then compares the
 * store, the backup beside it and the recorded processes. The written store is read back with
 * Python's plistlib, so the project's plist writer is judged by an independent reader. Values come
 * back as text with their kind in front, such as "integer:-3600".
 */
#include <gtest/gtest.h>

#include "platform/plist/property_list.h"
#include "tests/fakes/plistlib.h"
#include "tests/installer/install_fixture.h"

namespace marquo::installer {
namespace {

// Two digits make one byte, so "62706c" gives 0x62, 0x70, 0x6C. Comparing index + 1 with the size
// drops an odd last digit and copes with an empty text, where size() - 1 would wrap round.
std::vector<std::uint8_t> fromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t index = 0; index + 1 < hex.size(); index += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(index, 2)), nullptr, 16)));
  }
  return bytes;
}

class InstallSelect : public InstallFixture {
 protected:
  // The choice record plistlib finds in an idle entry, with its configuration decoded too.
  json::Value choiceIn(const json::Value& entry) {
    const json::Value& choices = entry["Idle"]["Content"]["Choices"];
    EXPECT_EQ(choices.size(), 1u);
    json::Value choice = choices.at(0);
    const std::string configuration = choice["Configuration"].get<std::string>();
    const fs::path decoded = mRoot / "configuration.plist";
    // After the five characters of "data:" the rest is hex. The bytes go through a file because
    // the plistlib helper reads from a path.
    writeBytes(decoded, fromHex(configuration.substr(std::string("data:").size())));
    choice["Configuration"] = testing::readWithPlistlib(decoded);
    // An XML property list with the same content would decode to the same value, so the format is
    // noted separately.
    choice["binary"] = configuration.starts_with("data:62706c6973743030");  // "bplist00"
    return choice;
  }

  // Compared as a whole, so an extra or missing key fails too. mRoot is pasted in unescaped; the
  // root folder must therefore hold no character that a file address has to escape.
  json::Value expectedChoice() const {
    const std::string module =
        "file://" + mRoot.string() + "/home%20of%20x/Library/Screen%20Savers/Marquo.saver";
    return {{"Configuration", {{"module", {{"relative", "string:" + module}}}}},
            {"Files", json::Value::array()},
            {"Provider", "string:com.apple.wallpaper.choice.screen-saver"},
            {"binary", true}};
  }
};

TEST_F(InstallSelect, TheFixtureStoreGetsTheChoiceEverywhereAndKeepsEverythingElse) {
  placeFixtureStore();
  ASSERT_TRUE(Install::select());

  const auto written = fileBytes(store());
  ASSERT_GE(written.size(), 8u);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 8), "bplist00");
  EXPECT_EQ(fileBytes(backupFile()), fileBytes(fixtureStore()));

  const json::Value before = testing::readWithPlistlib(fixtureStore());
  json::Value after = testing::readWithPlistlib(store());
  ASSERT_TRUE(after.is_object());
  EXPECT_EQ(after["Telemetry"], before["Telemetry"]);
  EXPECT_EQ(after["Telemetry"]["Offset"], "integer:-3600");
  EXPECT_EQ(after["SystemDefault"], "string:$null");

  const json::Value& all = after["AllSpacesAndDisplays"];
  EXPECT_EQ(all["Desktop"], before["AllSpacesAndDisplays"]["Desktop"]);
  EXPECT_EQ(all["Type"], "string:linked");
  EXPECT_EQ(all["Idle"]["Content"]["Shuffle"], "string:$shuffle");
  EXPECT_EQ(all["Idle"]["LastSet"], "date:2024-01-01T00:00:00") << "the loop's wall clock";
  EXPECT_EQ(choiceIn(all), expectedChoice());

  const json::Value& display = after["Displays"]["37D8832A-2D66-02CA-B9F7-8F30A301B230"];
  EXPECT_EQ(display["Type"], "string:individual");
  // Differs from "$shuffle" above: a Content shared between entries would be noticed here.
  EXPECT_EQ(display["Idle"]["Content"]["Shuffle"], "string:$null");
  EXPECT_EQ(choiceIn(display), expectedChoice());
  const json::Value& space = after["Spaces"]["6D2C1F0A-7B4E-4C39-9E61-0F3A2B5C8D71"];
  EXPECT_EQ(choiceIn(space["Default"]), expectedChoice());
  EXPECT_EQ(space["Displays"], before["Spaces"]["6D2C1F0A-7B4E-4C39-9E61-0F3A2B5C8D71"]["Displays"]);

  // One reload and no wait, since no settings process is running.
  EXPECT_EQ(started(), std::vector<process::Command>{host({"--reload"})});
  EXPECT_TRUE(mPauses.empty());
}

TEST_F(InstallSelect, TheBackupIsTheStoreBeforeTheFirstInstallAndASecondRunKeepsIt) {
  placeFixtureStore();
  // The store does not select the saver yet, so this older backup has to give way.
  writeText(backupFile(), "an older backup");
  ASSERT_TRUE(Install::select());
  EXPECT_EQ(fileBytes(backupFile()), fileBytes(fixtureStore()))
      << "replaced by the store just before the rewrite";

  const auto firstWrite = fileBytes(store());
  // Moves the clock so that the second write carries another LastSet; otherwise both writes could
  // be the same bytes and the comparison below would fail.
  mLoop.advance(60);
  ASSERT_TRUE(Install::select());
  EXPECT_EQ(fileBytes(backupFile()), fileBytes(fixtureStore())) << "the user's original store is kept";
  EXPECT_NE(fileBytes(store()), firstWrite) << "a new LastSet";

  // Without a backup at all, one is made even from a store that already selects the saver.
  fs::remove(backupFile());
  // Read before the call, which rewrites the store.
  const auto selected = fileBytes(store());
  ASSERT_TRUE(Install::select());
  EXPECT_EQ(fileBytes(backupFile()), selected);
  // A temporary file left in the store's folder would show up here.
  for (const auto& entry : fs::directory_iterator(store().parent_path())) {
    EXPECT_TRUE(entry.path() == store() || entry.path() == backupFile()) << "left behind: " << entry.path();
  }
}

// Settings that write the store as they quit.
class WritingSettings : public process::RecordingProcesses {
 public:
  explicit WritingSettings(const fs::path& home) : mHome(home) {}
  bool terminate(int pid) override {
    // Unlike the fixture store in content, so a tree read before the settings quit can be told
    // from one read afterwards.
    plist::Dictionary tree{{"AllSpacesAndDisplays", plist::Dictionary{{"Type", "idle"}}},
                           {"WrittenBySettings", true}};
    writeBytes(mHome / "Library/Application Support/com.apple.wallpaper/Store/Index.plist",
               *plist::writeBinary(tree));
    return RecordingProcesses::terminate(pid);
  }

 private:
  const fs::path& mHome;
};

class InstallSelectWithSettingsOpen : public InstallSelect {
 protected:
  process::RecordingProcesses& processes() override { return mSettings; }
  // mHome belongs to a base class, so it is built before this member binds to it and destroyed
  // after it.
  WritingSettings mSettings{mHome};
};

TEST_F(InstallSelectWithSettingsOpen, WhatTheSettingsWriteAsTheyQuitIsKept) {
  placeFixtureStore();
  mSettings.addRunning({4242, "marquo-host"});
  ASSERT_TRUE(Install::select());
  EXPECT_EQ(mSettings.terminated(), std::vector<int>{4242});

  json::Value after = testing::readWithPlistlib(store());
  // Had select() read the store before ending the settings, it would have written the fixture's
  // tree back and this key would be gone.
  EXPECT_EQ(after["WrittenBySettings"], "bool:true");
  EXPECT_EQ(after["AllSpacesAndDisplays"]["Type"], "string:idle");
  EXPECT_EQ(choiceIn(after["AllSpacesAndDisplays"]), expectedChoice());
  EXPECT_EQ(testing::readWithPlistlib(backupFile())["WrittenBySettings"], "bool:true")
      << "the backup is the store as it was just before the write";
}

TEST_F(InstallSelect, AStoreItCannotUseIsLeftAloneAndNothingIsQuitOrRun) {
  // nullopt means that no file is placed. The third store has an Idle entry under Spaces, so its
  // refusal rests on the missing AllSpacesAndDisplays and not on a lack of entries to change.
  const struct {
    const char* name;
    std::optional<std::string> store;
  } cases[] = {
      {"no store", std::nullopt},
      {"not a property list", "<plist><dict><key>"},
      {"no AllSpacesAndDisplays",
       "<plist version=\"1.0\"><dict><key>Spaces</key><dict><key>Idle</key><dict/></dict></dict></plist>"},
      {"AllSpacesAndDisplays of another kind",
       "<plist version=\"1.0\"><dict><key>AllSpacesAndDisplays</key><string>x</string></dict></plist>"},
      {"no dictionary at the top", "<plist version=\"1.0\"><array/></plist>"},
  };
  // With a settings process running, an empty terminated() below means something; with none it
  // would prove nothing.
  mProcesses.addRunning({4242, "marquo-host"});
  for (const auto& input : cases) {
    SCOPED_TRACE(input.name);
    // Clears the store and a possible backup of the case before.
    fs::remove_all(store().parent_path());
    if (input.store) writeText(store(), *input.store);
    EXPECT_FALSE(Install::select());
    if (input.store) {
      EXPECT_EQ(fileBytes(store()), std::vector<std::uint8_t>(input.store->begin(), input.store->end()));
    } else {
      EXPECT_FALSE(fs::exists(store()));
    }
    EXPECT_FALSE(fs::exists(backupFile()));
  }
  EXPECT_TRUE(mProcesses.terminated().empty());
  EXPECT_TRUE(started().empty());
}

TEST_F(InstallSelect, ABackupThatCannotBeWrittenLeavesTheStoreUntouched) {
  placeFixtureStore();
  // A folder with something in it at the backup's path can be neither opened as a file nor
  // replaced by a rename.
  fs::create_directories(backupFile() / "in the way");
  EXPECT_FALSE(Install::select());
  EXPECT_EQ(fileBytes(store()), fileBytes(fixtureStore()));
  EXPECT_TRUE(fs::is_directory(backupFile() / "in the way"));
  EXPECT_TRUE(started().empty()) << "no reload without a write";
}

TEST_F(InstallSelect, MarquoIndexNamesTheOnlyStoreReadBackedUpAndWritten) {
  const fs::path elsewhere = mRoot / "elsewhere/Index.plist";
  writeBytes(elsewhere, fileBytes(fixtureStore()));
  mEnvironment.set("MARQUO_INDEX", elsewhere.string());
  EXPECT_EQ(Install::index(), elsewhere);
  ASSERT_TRUE(Install::select());
  EXPECT_EQ(fileBytes(elsewhere.parent_path() / "Index.plist.marquo-backup"), fileBytes(fixtureStore()));
  EXPECT_EQ(choiceIn(testing::readWithPlistlib(elsewhere)["AllSpacesAndDisplays"]), expectedChoice());
  EXPECT_FALSE(fs::exists(mHome / "Library/Application Support"));

  // The user's own store now exists, so a fallback to it on the empty value would succeed and be
  // seen.
  placeFixtureStore();
  mEnvironment.set("MARQUO_INDEX", "");
  EXPECT_FALSE(Install::select()) << "set but empty names no store, not the user's own";
  EXPECT_EQ(fileBytes(store()), fileBytes(fixtureStore()));
}

TEST_F(InstallSelect, RewriteWithoutBackupWritesTheChangeAndDeclinedChangesWriteNothing) {
  placeFixtureStore();
  // False from the callback calls the rewrite off before the write.
  EXPECT_FALSE(Install::rewrite(Install::Backup::On, [](plist::Dictionary&) { return false; }));
  EXPECT_EQ(fileBytes(store()), fileBytes(fixtureStore()));

  ASSERT_TRUE(Install::rewrite(Install::Backup::Off, [](plist::Dictionary& tree) {
    tree.set("Added", -1);
    return true;
  }));
  EXPECT_FALSE(fs::exists(backupFile()));
  const json::Value after = testing::readWithPlistlib(store());
  EXPECT_EQ(after["Added"], "integer:-1");
  EXPECT_EQ(after["Telemetry"], testing::readWithPlistlib(fixtureStore())["Telemetry"]);
  // Two rewrites but one reload: the declined one started nothing.
  EXPECT_EQ(started(), std::vector<process::Command>{host({"--reload"})});
}

}  // namespace
}  // namespace marquo::installer
