// Which bundle the host loads: the wallpaper store's idle screen-saver choice when the store
// names a bundle that is there, else the path given, else the build's own bundle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/bundle_choice.h"
#include "platform/plist/property_list.h"

namespace marquo::host {
namespace {

namespace fs = std::filesystem;
using plist::Array;
using plist::Dictionary;
using plist::Value;

// A store whose idle content holds the given choices, as the installer writes it.
void writeStore(const fs::path& file, Array choices) {
  Dictionary store{
      {"AllSpacesAndDisplays",
       Dictionary{{"Idle", Dictionary{{"Content", Dictionary{{"Choices", std::move(choices)}}}}}}}};
  const auto bytes = plist::writeBinary(Value(std::move(store)));
  ASSERT_TRUE(bytes.has_value());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
}

Value choice(const std::string& provider, const std::string& address) {
  const auto configuration =
      plist::writeBinary(Value(Dictionary{{"module", Dictionary{{"relative", Value(address)}}}}));
  return Value(Dictionary{
      {"Configuration", Value(*configuration)}, {"Files", Array{}}, {"Provider", Value(provider)}});
}

class BundleChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own: the tests of this program run side by side.
    std::string pattern = (fs::path(::testing::TempDir()) / "marquo-bundle-choice-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    mInstalled = mFolder / "Screen Savers" / "Marquo.saver";
    fs::create_directories(mInstalled / "Contents");
    std::ofstream(mInstalled / "Contents" / "Info.plist") << "<plist/>";
    setenv("MARQUO_INDEX", (mFolder / "Index.plist").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("MARQUO_INDEX");
    std::error_code ignored;
    fs::remove_all(mFolder, ignored);
  }
  fs::path mFolder;
  fs::path mInstalled;
};

TEST_F(BundleChoice, TakesTheStoresScreenSaverChoiceBeforeTheGivenPath) {
  writeStore(mFolder / "Index.plist",
             Array{choice("com.apple.wallpaper.choice.aerials", "file:///elsewhere"),
                   choice("com.apple.wallpaper.choice.screen-saver",
                          "file://" + (mFolder / "Screen%20Savers" / "Marquo.saver").string())});
  EXPECT_EQ(idleChoiceBundle(), mInstalled);
  EXPECT_EQ(chooseBundle(fs::path("/given/Marquo.saver")), mInstalled);
}

TEST_F(BundleChoice, FallsBackToTheGivenPathThenTheBuildsBundle) {
  // No store at all.
  EXPECT_EQ(chooseBundle(fs::path("/given/Marquo.saver")), "/given/Marquo.saver");
  EXPECT_EQ(chooseBundle(std::nullopt), MARQUO_BINARY_DIR "/Marquo.saver");
  // A store whose screen saver is not a bundle that is there.
  writeStore(mFolder / "Index.plist",
             Array{choice("com.apple.wallpaper.choice.screen-saver", "file:///nowhere/Marquo.saver")});
  EXPECT_EQ(chooseBundle(fs::path("/given/Marquo.saver")), "/given/Marquo.saver");
  // A store that is not a property list.
  std::ofstream(mFolder / "Index.plist") << "not a store";
  EXPECT_EQ(idleChoiceBundle(), std::nullopt);
  // MARQUO_INDEX set to the empty text names no store.
  setenv("MARQUO_INDEX", "", 1);
  EXPECT_EQ(idleChoiceBundle(), std::nullopt);
}

TEST(BundleChoiceAddress, ReadsOnlyLocalFileAddressesOfAbsolutePaths) {
  EXPECT_EQ(filePath("file:///home/a/Library/Screen%20Savers/Marquo.saver"),
            fs::path("/home/a/Library/Screen Savers/Marquo.saver"));
  EXPECT_EQ(filePath("file:///home/a/Marquo.saver/"), fs::path("/home/a/Marquo.saver/"));
  EXPECT_EQ(filePath("https://example.invalid/Marquo.saver"), std::nullopt);
  EXPECT_EQ(filePath("file://host/Marquo.saver"), std::nullopt);
  EXPECT_EQ(filePath("file:///a%00b"), std::nullopt);
  EXPECT_EQ(filePath("file:///a%zzb"), std::nullopt);
  EXPECT_EQ(filePath("file:///a%2"), std::nullopt);
  EXPECT_EQ(filePath("file://"), std::nullopt);
}

}  // namespace
}  // namespace marquo::host
