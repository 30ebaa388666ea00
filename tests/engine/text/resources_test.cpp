/*
 * Checks where Resources takes its tables and fonts from, how long one object is shared, and what
 * absent files give. The tests fill a temporary folder, open it as a bundle and compare the result
 * with builtResources() or with a second bundle. Resources::of hands out a shared object that
 * lasts as long as someone holds it, so the order of writing, holding and releasing matters in the
 * sharing test.
 */
#include "engine/text/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/log/log.h"
#include "tests/engine/text/bundled_resources.h"
#include "tests/temporary_folder.h"

namespace marquo {
namespace {

namespace fs = std::filesystem;

// Each table differs from the built one in a way the test can see: other words, a latitude with
// the opposite sign, and a set of 2 bytes instead of 1397.
constexpr const char* SLEEPS = R"({"en": {"days_one": "{{count}} sleep", "days_other": "{{count}} sleeps"}})";
constexpr const char* SOUTH = R"({"Asia/Seoul": [-37.5, 126.9]})";
constexpr const char* ONE_SET = R"({"Dohyeon": "AQI="})";

// Every part comes from the bundle the object was made on, none from the built one.
TEST(Resources, ReadsEveryPartFromItsOwnBundle) {
  testing::TemporaryFolder folder;
  // With an empty path the file names below would be relative to the working directory, so the
  // test stops first.
  ASSERT_FALSE(folder.path().empty());
  linkBuiltBundle(folder.path(),
                  {{"strings.json", SLEEPS}, {"zones.json", SOUTH}, {"hangulDrawn.json", ONE_SET}});
  const auto own = Resources::of(Bundle(folder.path()));
  const Resources& built = builtResources();

  EXPECT_EQ(own->bundle().root(), folder.path());
  EXPECT_EQ(own->strings().at("en").at("days_other"), "{{count}} sleeps");
  EXPECT_EQ(built.strings().at("en").at("days_other"), "{{count}} days");
  EXPECT_EQ(own->zones().size(), 1u);
  EXPECT_EQ(own->zones().at("Asia/Seoul"), (std::vector<double>{-37.5, 126.9}));
  EXPECT_GT(built.zones().size(), 1u);
  EXPECT_GT(built.zones().at("Asia/Seoul")[0], 0);
  ASSERT_EQ(own->hangulDrawn().size(), 1u);
  EXPECT_EQ(own->hangulDrawn().at("Dohyeon").size(), 2u);
  EXPECT_EQ(built.hangulDrawn().at("Dohyeon").size(), 1397u);
}

TEST(Resources, FontsComeFromTheirOwnBundle) {
  testing::TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // The fixture font is stored under the bundle's name for Jost. Its PostScript name then tells
  // which file was really opened, which the file name alone could not.
  fs::copy_file(fs::path(MARQUO_BINARY_DIR) / "fixtures/fonts/MarquoTestA.ttf",
                folder.path() / "Jost-Black.ttf");
  const auto own = Resources::of(Bundle(folder.path()));
  EXPECT_EQ(own->descriptor("Jost").file(), folder.path() / "Jost-Black.ttf");
  EXPECT_EQ(own->font({"Jost"}, 20).postScriptName(), "MarquoTestA-Regular");
  EXPECT_EQ(builtResources().font({"Jost"}, 20).postScriptName(), "Jost-Black");
}

// Engines on one bundle share its resources while any holds them; a bundle nobody holds any more
// is read afresh.
TEST(Resources, OneObjectPerBundleWhileHeld) {
  testing::TemporaryFolder first, second;
  ASSERT_FALSE(first.path().empty());
  ASSERT_FALSE(second.path().empty());
  std::ofstream(first.path() / "zones.json") << R"({"A/B": [1, 2]})";
  std::ofstream(second.path() / "zones.json") << R"({"C/D": [3, 4]})";
  auto held = Resources::of(Bundle(first.path()));
  // Compares pointers: two separate Bundle values on one path must lead to the same object.
  EXPECT_EQ(Resources::of(Bundle(first.path())), held);
  const auto other = Resources::of(Bundle(second.path()));
  EXPECT_NE(other, held);
  EXPECT_TRUE(other->zones().contains("C/D"));

  // The temporary stream closes at the end of the statement, so the new content is on disk before
  // the next line asks for it. The held object still answers with the table it read earlier.
  std::ofstream(first.path() / "zones.json") << R"({"E/F": [5, 6]})";
  EXPECT_TRUE(Resources::of(Bundle(first.path()))->zones().contains("A/B"));  // still held
  // `held` was the last owner, as the pointers returned in the checks above are already gone. The
  // next call has to build a new object and so sees "E/F".
  held.reset();
  EXPECT_TRUE(Resources::of(Bundle(first.path()))->zones().contains("E/F"));
}

// A bundle without the files gives the built-in English words, no zones and no Hangul sets,
// with a line for each missing table when it is read.
TEST(Resources, MissingFilesGiveTheFallbacksAndALineEach) {
  testing::TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // Starts before the object is made, because the line about zones is logged during construction.
  log::Capture capture;
  const Resources empty{Bundle(folder.path())};
  // The whole list is compared, so at this point no other table may have been reported.
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"[MarquoEngine] zones: no zones resource"});
  EXPECT_TRUE(empty.zones().empty());
  EXPECT_EQ(empty.strings().at("en").at("days_other"), "{{count}} days");
  capture.clear();
  // The Hangul sets are read on first use. Asking twice must log one line, so the empty result is
  // kept and not read again.
  EXPECT_TRUE(empty.hangulDrawn().empty());
  EXPECT_TRUE(empty.hangulDrawn().empty());
  EXPECT_EQ(
      capture.messages(),
      std::vector<std::string>{"[MarquoEngine] hangulDrawn.json is missing: every syllable counts as drawn"});
}

}  // namespace
}  // namespace marquo
