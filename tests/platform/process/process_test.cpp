/*
 * Checks starting, watching and ending programs, first with real child processes and then with a
 * recorder that runs nothing. The real tests use a temporary folder and keep what they start in
 * mStarted, so that TearDown() can end leftovers. Ends are reported through a ManualLoop whose
 * time moves when a test advances it, so polling is under the test's control. ProcessesOverride
 * puts the recorder in place of the system's processes for as long as it is in scope, which lets
 * the address tests see what would have been run.
 */
#include "platform/process/process.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/loop/manual_loop.h"
#include "platform/process/recording_processes.h"
#include "tests/temporary_folder.h"

namespace marquo::process {
namespace {

namespace fs = std::filesystem;

// Blank lines are kept, and a file that cannot be opened gives an empty list.
std::vector<std::string> readLines(const fs::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

class SystemProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(mFolder.path().empty()); }
  // A program a failed test left running is ended; only one not yet reaped, whose pid is
  // still its own.
  void TearDown() override {
    for (const std::shared_ptr<Process>& process : mStarted) {
      if (!process->hasEnded()) kill(process->pid(), SIGKILL);
    }
  }

  std::shared_ptr<Process> startTracked(const Command& command) {
    std::shared_ptr<Process> process = systemProcesses().start(command);
    // A failed start gives null, which TearDown() could not ask for its state.
    if (process) mStarted.push_back(process);
    return process;
  }

  testing::TemporaryFolder mFolder;
  std::vector<std::shared_ptr<Process>> mStarted;
};

TEST_F(SystemProcessesTest, ArgumentsReachTheProgramAsTheyAreWithNoShellBetween) {
  // A program whose path has a space, writing each argument it gets on a line of its own.
  const fs::path folder = mFolder.path() / "Marquo Location.app";
  fs::create_directories(folder);
  const fs::path program = folder / "write args";
  const fs::path out = mFolder.path() / "args.txt";
  {
    // The inner block closes the file before the program starts. Until then the text may be
    // unwritten, and Linux refuses to execute a file that is open for writing.
    std::ofstream script(program);
    // The first argument names the output file and is shifted away; the rest are printed one per
    // line. Exit status 7 is distinctive enough to show that this script really ran to its end.
    script << "#!/bin/sh\nout=\"$1\"; shift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
              "\"$out\"\nexit 7\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  // A shell would change every one of these: it would strip quotes, run the substitution and the
  // second command, expand the star or merge the spaces.
  const std::vector<std::string> arguments = {"it's \"quoted\"", "$(touch pwned)", "a; touch pwned", "*",
                                              "two  spaces"};
  std::vector<std::string> full = {out.string()};
  full.insert(full.end(), arguments.begin(), arguments.end());

  const std::shared_ptr<Process> started = startTracked(Command{program.string(), full});
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->wait(), (ExitStatus{ExitStatus::How::Exited, 7}));
  EXPECT_TRUE(started->hasEnded());
  EXPECT_EQ(readLines(out), arguments);
  // A relative name would be created in the working directory, so both that and the temporary
  // folder are checked.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(mFolder.path() / "pwned"));
}

TEST_F(SystemProcessesTest, ARunningProgramIsFoundEndedAndReportedThroughTheLoop) {
  loop::ManualLoop loop;
  const std::shared_ptr<Process> sleeper = startTracked(Command{"sleep", {"30"}});
  ASSERT_NE(sleeper, nullptr);
  std::optional<ExitStatus> reported;
  int reports = 0;
  Process::whenEnded(sleeper, loop, [&](ExitStatus status) {
    reported = status;
    ++reports;
  });
  loop.advance(1);
  EXPECT_EQ(reports, 0);
  EXPECT_FALSE(sleeper->hasEnded());
  EXPECT_TRUE(systemProcesses().isRunning(sleeper->pid()));

  // Other programs named sleep may be running on the machine, so the list is searched for this pid
  // and not compared as a whole.
  bool found = false;
  for (const Running& program : systemProcesses().running("sleep"))
    found = found || program.pid == sleeper->pid();
  EXPECT_TRUE(found);

  ASSERT_TRUE(systemProcesses().terminate(sleeper->pid()));
  // terminate() sends the signal but the program may take a moment to end. Waiting here makes sure
  // the next poll finds it ended.
  sleeper->wait();
  loop.advance(Process::POLL_SECONDS);
  EXPECT_EQ(reported, (ExitStatus{ExitStatus::How::Signalled, SIGTERM}));
  // More loop time must bring no second report, and no timer may stay armed once the end has been
  // delivered.
  loop.advance(10);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(loop.armedTimers(), 0u);
  EXPECT_FALSE(systemProcesses().isRunning(sleeper->pid()));
}

TEST_F(SystemProcessesTest, AProgramThatCannotStartIsReported) {
  log::Capture capture;
  // Covers a path that does not exist, then a bare name to be searched for, then run(), which
  // tells a failed start by -1. Each of the three attempts leaves one log entry.
  EXPECT_EQ(systemProcesses().start(Command{(mFolder.path() / "missing").string(), {}}), nullptr);
  EXPECT_EQ(systemProcesses().start(Command{"marquo-no-such-program", {}}), nullptr);
  EXPECT_EQ(run(Command{(mFolder.path() / "missing").string(), {}}), -1);
  EXPECT_EQ(capture.entries().size(), 3u);
}

TEST_F(SystemProcessesTest, NeverSignalsProcessGroupsOrInit) {
  log::Capture capture;
  // To kill(), 0 means the caller's own group, -1 all processes it may signal, and -1000 the group
  // 1000; pid 1 is init.
  for (const int pid : {0, -1, 1, -1000}) EXPECT_FALSE(systemProcesses().terminate(pid)) << pid;
}

TEST(Opener, OpensOnlyWellFormedHttpsAddresses) {
  // The scheme may be in any case but must be https, followed by two slashes and a host that is
  // not empty. Spaces and line breaks are refused, as is text before the scheme, which the opener
  // could take for an option.
  const struct Case {
    const char* address;
    bool opened;
  } cases[] = {
      {"https://example.com/apps/marquo", true},
      {"HTTPS://example.com", true},
      {"https://example.com?x=1#top", true},
      {"http://example.com/", false},
      {"file:///etc/passwd", false},
      {"x-apple.systempreferences:com.apple.ScreenSaver-Settings.extension", false},
      {"marquo://pair", false},
      {"javascript:alert(1)", false},
      {"https:/example.com", false},
      {"https:///path", false},
      {"https://exa mple.com", false},
      {"https://example.com/\nrm", false},
      {"--help https://example.com", false},
      {"example.com", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // A new recorder per case keeps the commands of earlier cases out of the comparison.
    RecordingProcesses recorder;
    const ProcessesOverride seam(recorder);
    log::Capture capture;
    EXPECT_EQ(openAddress(c.address), c.opened);
    if (c.opened) {
      // The address travels unchanged as a single argument.
      EXPECT_EQ(recorder.started(), (std::vector<Command>{{"xdg-open", {c.address}, Output::Discard}}));
    } else {
      EXPECT_TRUE(recorder.started().empty());
      EXPECT_EQ(capture.entries().size(), 1u);
    }
  }
}

TEST(RecordingProcesses, RecordsWhatWouldRunAndEndsWhenTheTestSays) {
  RecordingProcesses recorder;
  const ProcessesOverride seam(recorder);
  loop::ManualLoop loop;

  EXPECT_EQ(run(Command{"/usr/bin/killall", {"legacyScreenSaver"}, Output::Discard}), 0);
  const std::shared_ptr<Process> helper =
      processes().start(Command{"/opt/Marquo Location.app/marquo-locator", {}});
  ASSERT_NE(helper, nullptr);
  int reports = 0;
  Process::whenEnded(helper, loop, [&](ExitStatus status) {
    EXPECT_EQ(status, (ExitStatus{ExitStatus::How::Exited, 0}));
    ++reports;
  });
  // However long the loop runs, a recorded process goes on until finish() is called on it.
  loop.advance(60);
  EXPECT_EQ(reports, 0);
  // The last recorded process is the helper, since the killall command was started before it.
  recorder.processes().back()->finish();
  loop.advance(1);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(recorder.started().front(),
            (Command{"/usr/bin/killall", {"legacyScreenSaver"}, Output::Discard}));

  recorder.addRunning(Running{4242, "marquo-host"});
  EXPECT_EQ(processes().running("marquo-host"), (std::vector<Running>{{4242, "marquo-host"}}));
  // The recorder drops the entry from its running programs and notes the pid, so both effects can
  // be checked.
  EXPECT_TRUE(processes().terminate(4242));
  EXPECT_FALSE(processes().isRunning(4242));
  EXPECT_EQ(recorder.terminated(), (std::vector<int>{4242}));

  // From here on starts fail, and run() answers -1 just as it does for a real program that cannot
  // start.
  recorder.refuseStarts();
  EXPECT_EQ(run(Command{"/usr/bin/xattr", {}}), -1);
}

}  // namespace
}  // namespace marquo::process
