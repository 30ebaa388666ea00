#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "locator/file/location_file.h"
#include "locator/location_app_bundle.h"
#include "tests/locator/temporary_home.h"

// The location application as its callers start it: the program inside the plug-in bundle,
// with no arguments, in an environment of its own. No system bus is reachable here (the
// address names a socket that does not exist), so a request that is not refused ends with no
// fix at once.
namespace marquo {
namespace {
namespace fs = std::filesystem;
using testing::bytesOf;
using testing::put;

struct Ended {
  std::optional<int> exitStatus;  // absent when it did not exit by itself
  std::string output;             // its standard error (the log lines)
};

Ended start(const fs::path& home, const std::vector<std::string>& extraEnvironment,
            const fs::path& outputFile) {
  const std::string program = LocationApp::executable(MARQUO_BUNDLE_DIR).string();
  std::vector<std::string> environment = {"HOME=" + home.string(), "MARQUO_LOG_STDERR=1",
                                          "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/marquo-test-bus",
                                          "LC_ALL=C.UTF-8"};
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string argument0 = program;
  char* argv[] = {argument0.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << program;
  if (spawned != 0) return {};

  // A watchdog, not a wait for a clock: the program ends by itself at once in every case here.
  int status = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > giveUp) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return {std::nullopt, bytesOf(outputFile)};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt, bytesOf(outputFile)};
}

TEST(LocationApp, EndsWithStatusZeroAfterItsOneAnswer) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::optional<std::string> earlier;  // the file before the start
    std::string expected;                // the file after
    std::string lastLine;
  };
  const Case cases[] = {
      {"refused by MARQUO_LOCATION",
       {"MARQUO_LOCATION=deny"},
       std::nullopt,
       R"({"denied":true})",
       R"(Marquo location: refused (test), stored {"denied":true})"},
      {"a refusal replaces an earlier fix",
       {"MARQUO_LOCATION=deny"},
       R"({"lat":37.5,"lon":127.0})",
       R"({"denied":true})",
       R"(Marquo location: refused (test), stored {"denied":true})"},
      {"no fix keeps the earlier fix",
       {"MARQUO_LOCATION=Deny"},
       R"({"lat":37.5,"lon":127.0})",
       R"({"lat":37.5,"lon":127.0})",
       "Marquo location: no fix, file left as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryFolder home;
    const fs::path file = home.path() / LocationFile::RELATIVE_PATH;
    const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    if (c.earlier) {
      put(file, *c.earlier);
      fs::last_write_time(file, dayAgo);
    }

    const Ended run = start(home.path(), c.environment, home.path() / "stderr.txt");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(bytesOf(file), c.expected);
    // The options window sees a new answer by the file's modification time.
    EXPECT_EQ(fs::last_write_time(file) == dayAgo, c.earlier == c.expected);
    ASSERT_FALSE(run.output.empty());
    const std::string last = run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1);
    EXPECT_EQ(last, c.lastLine + "\n") << run.output;
  }
}

}  // namespace
}  // namespace marquo
