/*
 * Checks the two file helpers the installer relies on: the test for paths that may be removed, as
 * a table of plain strings, and the atomic write, in a temporary folder.
 */
#include "installer/install/files.h"

#include <gtest/gtest.h>

#include "tests/installer/install_fixture.h"
#include "tests/temporary_folder.h"

namespace marquo::installer {
namespace {

// Paths are compared by whole components after resolving dots: "/home/x/Library/../../y" becomes
// "/home/y" and is refused, and "/home/xy" is not below "/home/x" although the text begins alike.
// A home of "/" is refused even though "/Library" lies below it.
TEST(InstallFiles, OnlyPathsStrictlyBelowAnAbsoluteHomeMayBeRemoved) {
  const struct {
    const char* path;
    const char* home;
    bool below;
  } cases[] = {
      {"/home/x/Library/Screen Savers/Marquo.saver", "/home/x", true},
      {"/home/x/Library/Screen Savers/Marquo.saver", "/home/x/", true},
      {"/home/x", "/home/x", false},
      {"/home/x/.", "/home/x", false},
      {"/home/x/Library/../../y", "/home/x", false},
      {"/home/xy/Library", "/home/x", false},
      {"Library/Screen Savers", "/home/x", false},
      {"/home/x/Library", "home/x", false},
      {"/Library", "/", false},
      {"/Library", "", false},
  };
  for (const auto& input : cases) {
    SCOPED_TRACE(std::string(input.path) + " below " + input.home);
    EXPECT_EQ(files::isBelowHome(input.path, input.home), input.below);
  }
}

TEST(InstallFiles, AnAtomicWriteReplacesTheFileWholeOrLeavesNothing) {
  const testing::TemporaryFolder folder;
  const fs::path file = folder.path() / "Index.plist";
  writeText(file, "before");
  ASSERT_TRUE(files::writeAtomically(file, {'a', 'f', 't', 'e', 'r'},
                                     fs::perms::owner_read | fs::perms::owner_write));
  EXPECT_EQ(fileBytes(file), (std::vector<std::uint8_t>{'a', 'f', 't', 'e', 'r'}));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // Two ways to fail: a folder already holds the target's name, and the parent folder does not
  // exist.
  fs::create_directories(folder.path() / "a folder");
  EXPECT_FALSE(files::writeAtomically(folder.path() / "a folder", {'x'}, fs::perms::owner_all));
  EXPECT_FALSE(files::writeAtomically(folder.path() / "missing/Index.plist", {'x'}, fs::perms::owner_all));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Index.plist", "a folder"})) << "no half-written file is left";
}

}  // namespace
}  // namespace marquo::installer
