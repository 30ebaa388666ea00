/*
 * Checks how the saver's place is settled: a city picked in the defaults store goes ahead of the
 * position in a location file under the home folder, and the outcome becomes a latitude and
 * longitude query. The fixture points the home setting at a fresh temporary folder, so a test
 * writes the store or the file there and then asks the static functions of Where. Two tests at the
 * end do without the fixture: one reads the bundled city table through an environment variable,
 * the other checks the rounding to tenths.
 */
#include "saver/where/where.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/cal/user_settings.h"
#include "tests/scoped_environment.h"
#include "tests/temporary_folder.h"

namespace marquo {
namespace {

// The location store with its defaults and the user's home in a folder of its own.
class WhereTest : public ::testing::Test {
 protected:
  // Relies on `folder` being declared before `mHome`: its path exists when the override is built,
  // and the override ends before the folder is removed.
  WhereTest() : mHome(homeSettings(folder.path())) {}

  static cal::UserSettings homeSettings(const std::filesystem::path& home) {
    cal::UserSettings settings = cal::UserSettings::fromEnvironment();
    settings.home = home.string();
    return settings;
  }

  // The stream is a temporary, closed at the end of its statement, so the text is on disk before
  // Where reads it.
  void writeLocationFile(const std::string& text) {
    const std::filesystem::path file = folder.path() / "Library/Application Support/Marquo/location.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

  testing::TemporaryFolder folder;
  defaults::Store store = defaults::Store::atPath(folder.path() / "defaults.json");

 private:
  cal::UserOverride mHome;
};

TEST_F(WhereTest, ThePickedCityWinsOverTheFix) {
  writeLocationFile(R"({"lat":-33.9,"lon":151.2})");
  EXPECT_EQ(Where::query(store), "lat=-33.9&lon=151.2");
  ASSERT_TRUE(Where::setPick(store, Where::Pick{"Seoul", 37.5, 127.0}));
  EXPECT_EQ(Where::pick(store), (Where::Pick{"Seoul", 37.5, 127.0}));
  EXPECT_EQ(Where::query(store), "lat=37.5&lon=127.0");
  // Clearing the pick brings the query back to the file's position, which the pick had only
  // covered.
  ASSERT_TRUE(Where::setPick(store, std::nullopt));
  EXPECT_FALSE(Where::pick(store).has_value());
  EXPECT_EQ(Where::query(store), "lat=-33.9&lon=151.2");
}

TEST_F(WhereTest, APickThatDoesNotDecodeIsNoPick) {
  for (const char* stored : {"", "{}", R"({"name":"Seoul","lat":37.5})",
                             R"({"name":"Seoul","lat":"37.5","lon":127})", "[1,2]", "not json"}) {
    SCOPED_TRACE(stored);
    const std::string text = stored;
    ASSERT_TRUE(store.set("city", defaults::Value(defaults::Data(text.begin(), text.end()))));
    EXPECT_FALSE(Where::pick(store).has_value());
    EXPECT_FALSE(Where::query(store).has_value());
  }
  ASSERT_TRUE(store.set("city", defaults::Value(std::string(R"({"name":"Seoul","lat":37.5,"lon":127})"))));
  EXPECT_FALSE(Where::pick(store).has_value());  // a string, not data
}

TEST_F(WhereTest, TheLocationFileGivesAFixARefusalOrNeither) {
  struct Case {
    const char* text;  // nullptr: no file
    bool found;
    bool denied;
  };
  const Case cases[] = {
      {nullptr, false, false},
      {R"({"lat":37.6,"lon":127})", true, false},
      {R"({"denied":true})", false, true},
      {R"({"denied":false})", false, false},
      {R"({"denied":"yes"})", false, false},
      {R"({"lat":37.6})", false, false},
      {R"({"lat":"37.6","lon":127})", false, false},
      {R"([37.6,127])", false, false},
      {R"({"lat":37.6,"lon":)", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "(no file)" : c.text);
    // Each round starts without the file, so no row can pass or fail on what an earlier one wrote.
    std::filesystem::remove_all(folder.path() / "Library");
    if (c.text != nullptr) writeLocationFile(c.text);
    EXPECT_EQ(Where::found().has_value(), c.found);
    EXPECT_EQ(Where::denied(), c.denied);
    // No city is picked in this test, so there is a query exactly when the file gives a position;
    // a refusal gives none.
    EXPECT_EQ(Where::query(store).has_value(), c.found);
  }
  EXPECT_EQ(Where::file(), folder.path() / "Library/Application Support/Marquo/location.json");
}

TEST_F(WhereTest, TheQueryHasOneDecimalAPointAndTheMinusOfZero) {
  // -0.04 rounds to zero but keeps its sign, hence "-0.0", and 126.96 rounds up to "127.0".
  writeLocationFile(R"({"lat":-0.04,"lon":126.96})");
  EXPECT_EQ(Where::query(store), "lat=-0.0&lon=127.0");
  // A German locale writes numbers with a comma; the query never does.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not generated";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the switch really happened
  const std::optional<std::string> query = Where::query(store);
  ASSERT_TRUE(Where::setPick(store, Where::Pick{"Zürich", 47.4, 8.5}));
  const std::optional<std::string> picked = Where::query(store);
  // `before` is a copy because a later setlocale call may overwrite the string an earlier one
  // returned.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(query, "lat=-0.0&lon=127.0");
  EXPECT_EQ(picked, "lat=47.4&lon=8.5");
}

TEST(WhereTable, IsTheBundlesCityTable) {
  testing::ScopedEnvironment environment;
  environment.set("MARQUO_RESOURCES", std::string(MARQUO_BUNDLE_RESOURCES));
  EXPECT_GT(Where::cities().size(), 20000u);
  ASSERT_FALSE(Where::search("zürich").empty());
  EXPECT_EQ(Where::search("zürich").front().country, "CH");
  EXPECT_EQ(Where::nearest(37.57, 126.98)->names[0], "Seoul");
}

TEST(WhereTenth, RoundsHalvesAwayFromZero) {
  struct Case {
    double x;
    double tenth;
  };
  // 2.25 is exact in binary, so 22.5 tenths is a true half: away from zero gives 2.3, where half
  // to even would give 2.2.
  const Case cases[] = {{2.25, 2.3},       {-2.25, -2.3}, {37.566, 37.6},
                        {126.9784, 127.0}, {0.04, 0.0},   {-0.05, -0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_DOUBLE_EQ(Where::tenth(c.x), c.tenth);
  }
}

}  // namespace
}  // namespace marquo
