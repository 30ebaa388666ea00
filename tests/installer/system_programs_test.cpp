/*
 * Checks how the settings are ended and which commands are handed over for preview, settings and
 * tools. Recording fakes take the place of real processes and a manual clock that of real time, so
 * the longest wait, three seconds, costs the test nothing.
 */
#include <gtest/gtest.h>

#include "tests/installer/install_fixture.h"

namespace marquo::installer {
namespace {

// Settings windows that are still running for `rounds` tenths of a second on the manual clock
// after they were asked to end (for ever with -1).
class SlowSettings : public process::RecordingProcesses {
 public:
  explicit SlowSettings(const loop::ManualLoop& loop) : mLoop(loop) {}
  // The bound lies half a tenth early so that rounding in the clock's sums cannot shift a check.
  // With rounds = 3 it is 0.25: still running at 0, 0.1 and 0.2, gone at 0.3, which makes three
  // pauses.
  bool isRunning(int pid) override {
    return RecordingProcesses::isRunning(pid) && (rounds < 0 || mLoop.now() < 0.1 * rounds - 0.05);
  }
  int rounds = 0;

 private:
  const loop::ManualLoop& mLoop;
};

struct QuitCase {
  const char* name;
  bool settingsOpen;
  int rounds;
  std::size_t pauses;
};

class InstallPrograms : public InstallFixture, public ::testing::WithParamInterface<QuitCase> {
 protected:
  process::RecordingProcesses& processes() override { return mSettings; }
  SlowSettings mSettings{mLoop};
};

TEST_P(InstallPrograms, QuittingTheSettingsWaitsAtMostThirtyTenthsOfASecond) {
  const QuitCase& input = GetParam();
  mSettings.rounds = input.rounds;
  // The request to end must leave the process listed, so that `rounds` alone decides when it is
  // gone.
  mSettings.ignoreTerminate();
  if (input.settingsOpen) mSettings.addRunning({77, "marquo-host"});
  Install::quitSettings();
  // Parentheses, not braces: this is `pauses` copies of 0.1.
  EXPECT_EQ(mPauses, std::vector<double>(input.pauses, 0.1));
  EXPECT_EQ(mSettings.terminated(), input.settingsOpen ? std::vector<int>{77} : std::vector<int>{});
  EXPECT_TRUE(started().empty());
}

INSTANTIATE_TEST_SUITE_P(Rounds, InstallPrograms,
                         ::testing::Values(QuitCase{"NoSettingsOpen", false, -1, 0},
                                           QuitCase{"EndingAtOnce", true, 0, 0},
                                           QuitCase{"EndingAfterThreeChecks", true, 3, 3},
                                           QuitCase{"NeverEnding", true, -1, 30}),
                         [](const ::testing::TestParamInfo<QuitCase>& param) { return param.param.name; });

TEST_F(InstallFixture, PreviewSettingsAndToolsGoThroughTheProcessSeam) {
  Install::preview();
  Install::openSettings();
  EXPECT_EQ(Install::run("/usr/bin/xattr", {"-dr", "a b"}), 0);
  EXPECT_EQ(started(),
            (std::vector<process::Command>{
                host({"--engine"}),
                host({"--settings", "x-apple.systempreferences:com.apple.ScreenSaver-Settings.extension"}),
                {"/usr/bin/xattr", {"-dr", "a b"}, process::Output::Discard}}));
  // A start that is refused gives -1, where the accepted one above gave 0.
  mProcesses.refuseStarts();
  EXPECT_EQ(Install::run("/usr/bin/xattr", {}), -1);
}

}  // namespace
}  // namespace marquo::installer
