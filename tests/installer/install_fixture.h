#pragma once
// A temporary home for the installer's actions: the user's home folder points into it, a manual
// loop is current, every program is recorded instead of run, and the pause between checks moves
// the manual clock (each pause is kept, in order).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "installer/install/install.h"
#include "installer/install/pause.h"
#include "platform/cal/user_settings.h"
#include "platform/loop/manual_loop.h"
#include "platform/process/recording_processes.h"
#include "tests/scoped_environment.h"
#include "tests/temporary_folder.h"

namespace marquo::installer {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> fileBytes(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const fs::path& file, const std::string& text) {
  writeBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The fixture store: XML, with "Displays", "Spaces", a "SystemDefault" that is no dictionary and
// an unknown key holding a date, data, a negative integer and text outside ASCII.
inline fs::path fixtureStore() {
  return fs::path(MARQUO_SOURCE_DIR) / "tests/fixtures/installer/Index.xml";
}

class InstallFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(mFolder.path().empty());
    mRoot = mFolder.path();
    mHome = mRoot / "home of x";
    fs::create_directories(mHome);
    cal::UserSettings settings = cal::UserSettings::fromEnvironment();
    settings.home = mHome.string();
    mUser.emplace(settings);
    mEnvironment.set("MARQUO_INDEX", std::nullopt);
    mCurrent.emplace(mLoop);
    mProcessesOverride.emplace(processes());
    mPause.emplace([this](double seconds) {
      mPauses.push_back(seconds);
      mLoop.advance(seconds);
    });
  }

  // The recorder in force; a test may replace it by overriding this before SetUp runs.
  virtual process::RecordingProcesses& processes() { return mProcesses; }

  fs::path store() const {
    return mHome / "Library/Application Support/com.apple.wallpaper/Store/Index.plist";
  }
  fs::path backupFile() const { return store().parent_path() / "Index.plist.marquo-backup"; }
  fs::path installed() const { return mHome / "Library/Screen Savers/Marquo.saver"; }
  void placeFixtureStore() { writeBytes(store(), fileBytes(fixtureStore())); }

  std::vector<process::Command> started() { return processes().started(); }
  static process::Command host(std::vector<std::string> arguments) {
    return {"marquo-host", std::move(arguments), process::Output::Discard};
  }

  testing::TemporaryFolder mFolder;
  testing::ScopedEnvironment mEnvironment;
  fs::path mRoot;
  fs::path mHome;
  loop::ManualLoop mLoop;
  process::RecordingProcesses mProcesses;
  std::vector<double> mPauses;
  std::optional<cal::UserOverride> mUser;
  std::optional<loop::CurrentLoop> mCurrent;
  std::optional<process::ProcessesOverride> mProcessesOverride;
  std::optional<PauseOverride> mPause;
};

}  // namespace marquo::installer
