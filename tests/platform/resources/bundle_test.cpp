/*
 * Checks how Bundle looks up resource files by name, type and optional subfolder, and how it finds
 * its root from an address in the running code. The fixture builds a small resource folder with
 * files at the top level and in fonts, and removes it afterwards. Lookups return a full path or
 * nothing, so the tests compare against paths under that root.
 */
#include "platform/resources/bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace marquo {
namespace {
namespace fs = std::filesystem;

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mRoot = fs::temp_directory_path() / ("bundle-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(mRoot);
    fs::create_directories(mRoot / "fonts");
    touch("strings.json");
    touch("Shaders.glsl");
    // The same file name exists at the top level and in fonts, so a lookup shows which of the two
    // places wins.
    touch("Jost.ttf");
    touch("fonts/Jost.ttf");
    touch("fonts/Saira.otf");
    touch("fonts/Galmuri11.ttf");
  }
  void TearDown() override { fs::remove_all(mRoot); }
  void touch(const std::string& name) { std::ofstream(mRoot / name) << "x"; }

  fs::path mRoot;
};

TEST_F(BundleTest, FindsByNameTypeAndSubfolder) {
  const Bundle bundle(mRoot);
  struct Case {
    const char* name;
    const char* type;
    const char* subfolder;
    const char* found;  // relative to the root, or nullptr for none
  };
  // A named subfolder is searched first and the top level second. Empty names, names with a slash
  // or two dots, and subfolders leading upwards find nothing.
  const Case cases[] = {
      {"strings", "json", "", "strings.json"},
      {"Shaders", "glsl", "", "Shaders.glsl"},
      {"Jost", "ttf", "fonts", "fonts/Jost.ttf"},    // the subfolder wins over the top level
      {"strings", "json", "fonts", "strings.json"},  // not in the subfolder: the top level
      {"Saira", "otf", "", nullptr},                 // only in a subfolder that was not named
      {"zones", "json", "", nullptr},
      {"..", "json", "", nullptr},
      {"strings", "json", "../..", nullptr},
      {"fonts/Jost", "ttf", "", nullptr},
      {"", "json", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "." + c.type + " in '" + c.subfolder + "'");
    const auto path = bundle.find(c.name, c.type, c.subfolder);
    if (c.found == nullptr) {
      EXPECT_FALSE(path.has_value());
    } else {
      ASSERT_TRUE(path.has_value());
      EXPECT_EQ(*path, mRoot / c.found);
    }
  }
}

TEST_F(BundleTest, ListsFilesOfATypeSorted) {
  const Bundle bundle(mRoot);
  // Galmuri11 was created last but is listed first, which shows the sorting; Saira is left out for
  // its otf type.
  EXPECT_EQ(bundle.all("ttf", "fonts"),
            (std::vector<fs::path>{mRoot / "fonts/Galmuri11.ttf", mRoot / "fonts/Jost.ttf"}));
  EXPECT_TRUE(bundle.all("ttf", "missing").empty());
}

TEST_F(BundleTest, ReplacedAtRunTime) {
  Bundle bundle(mRoot);
  ASSERT_TRUE(bundle.find("strings", "json"));
  // The fonts folder becomes the root, so Jost is now found without naming a subfolder and
  // strings.json is out of reach.
  bundle = Bundle(mRoot / "fonts");
  EXPECT_FALSE(bundle.find("strings", "json"));
  EXPECT_TRUE(bundle.find("Jost", "ttf"));
  // A default-constructed bundle finds nothing, even for a name the first root held.
  EXPECT_FALSE(Bundle().find("strings", "json"));
}

TEST(BundleOfLibrary, IsResourcesBesideTheFolderHoldingTheCode) {
  ::unsetenv("MARQUO_RESOURCES");
  // Static, so that its address lies in the program's own image; a local variable on the stack
  // would not identify the code.
  static const int symbol = 0;
  const Bundle bundle = Bundle::containing(&symbol);
  // The test program lives in build/tests; its bundle is build/Resources.
  EXPECT_EQ(bundle.root().filename(), "Resources");
  // The program's real path is build/tests/program, so going up twice gives build, the folder
  // expected to hold Resources.
  EXPECT_EQ(bundle.root().parent_path(), fs::canonical("/proc/self/exe").parent_path().parent_path());

  ::setenv("MARQUO_RESOURCES", "/opt/marquo", 1);
  // The variable was set after the first bundle was made, so it is read at each call and wins over
  // the code's location.
  EXPECT_EQ(Bundle::containing(&symbol).root(), "/opt/marquo");
  ::unsetenv("MARQUO_RESOURCES");
}

}  // namespace
}  // namespace marquo
