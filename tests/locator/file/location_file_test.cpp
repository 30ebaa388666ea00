/*
 * Checks how a position becomes the stored JSON text and how that text reaches the disk. The first
 * two tests call the formatting and rounding functions with no file involved. The fixture tests
 * write below a temporary folder, then read back the bytes, the permissions and the folder's
 * listing, where a leftover temporary file would show as an extra name.
 */
#include "locator/file/location_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/locator/temporary_home.h"

namespace marquo {
namespace {
namespace fs = std::filesystem;

using testing::bytesOf;
using testing::put;

TEST(LocationFileText, FixesAreWrittenToATenthWithNegativeZeroKept) {
  struct Case {
    double latitude, longitude;
    const char* text;
  };
  // -0.04 rounds to zero but keeps its sign, so it reads -0.0; 0.05 and 151.25 lie on a half and
  // go up to 0.1 and 151.3, and the limits 90 and -180 pass unchanged.
  const Case cases[] = {
      {-0.04, 126.98, R"({"lat":-0.0,"lon":127.0})"}, {-33.86, 151.21, R"({"lat":-33.9,"lon":151.2})"},
      {0.05, 151.25, R"({"lat":0.1,"lon":151.3})"},   {-0.05, -0.0, R"({"lat":-0.1,"lon":-0.0})"},
      {90.0, -180.0, R"({"lat":90.0,"lon":-180.0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LocationFile::fixText(c.latitude, c.longitude), c.text);
  }
  EXPECT_EQ(LocationFile::DENIED_TEXT, R"({"denied":true})");
  EXPECT_EQ(LocationFile::DENIED_TEXT.size(), 15u);
}

TEST(LocationFileText, TenthsRoundHalvesAwayFromZero) {
  EXPECT_EQ(LocationFile::tenth(2.25), 2.3);
  EXPECT_EQ(LocationFile::tenth(-2.25), -2.3);
  // -0.0 == 0.0 holds, so the comparison below can't see the sign; signbit does.
  EXPECT_TRUE(std::signbit(LocationFile::tenth(-0.04)));
  EXPECT_EQ(LocationFile::tenth(-0.04), 0.0);
}

class LocationFileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    mRoot = mFolder.path();
    mFile = mRoot / LocationFile::RELATIVE_PATH;
  }

  // Everything in the folder that holds the location file, to see that no temporary file stays.
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mFile.parent_path()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TemporaryFolder mFolder;
  fs::path mRoot;
  fs::path mFile;
};

TEST_F(LocationFileWrite, MakesTheFoldersAndReplacesTheFileWhole) {
  ASSERT_TRUE(LocationFile::write(mFile, R"({"lat":-0.0,"lon":127.0})").succeeded());
  EXPECT_EQ(bytesOf(mFile), R"({"lat":-0.0,"lon":127.0})");

  ASSERT_TRUE(LocationFile::write(mFile, LocationFile::DENIED_TEXT).succeeded());
  EXPECT_EQ(bytesOf(mFile), R"({"denied":true})");
  EXPECT_EQ(fs::status(mFile).permissions() & fs::perms::others_read, fs::perms::others_read);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"location.json"});
}

TEST_F(LocationFileWrite, AFailedWriteLeavesWhatWasThereAndNoTemporaryFile) {
  struct Case {
    const char* name;
    LocationFile::WriteOutcome::Failure failure;
  };
  const Case cases[] = {
      {"a file where the folder should be", LocationFile::WriteOutcome::Failure::CreatingFolder},
      {"a folder where the file should be", LocationFile::WriteOutcome::Failure::Replacing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the folders; the blocking item left by the case before would
    // otherwise decide the outcome.
    fs::remove_all(mRoot / "Library");
    fs::path left;  // what is in the way, and must be left as it was
    if (c.failure == LocationFile::WriteOutcome::Failure::CreatingFolder) {
      left = mFile.parent_path();
    } else {
      // put creates parent folders, so this turns location.json itself into a non-empty folder,
      // which a file can't replace.
      left = mFile / "kept";
    }
    put(left, "old bytes");

    const LocationFile::WriteOutcome outcome = LocationFile::write(mFile, LocationFile::DENIED_TEXT);
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_FALSE(outcome.detail.empty());
    EXPECT_EQ(bytesOf(left), "old bytes");
    if (c.failure == LocationFile::WriteOutcome::Failure::Replacing) {
      // The one name here is the blocking folder itself. In the other case the parent is a file
      // and can't be listed.
      EXPECT_EQ(folderNames(), std::vector<std::string>{"location.json"});
    }
  }
}

}  // namespace
}  // namespace marquo
