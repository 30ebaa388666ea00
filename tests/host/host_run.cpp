/*
 * Forks the host into its own session and temporary folder, then observes it from outside through
 * its exit status, its /proc entries and the files it writes. The constructor gives the child its
 * environment and output files before execv; trace and errors read those files afresh on each
 * call, so they work while the host runs. wait reaps the child and sets mEnded, which keeps signal
 * and the destructor from using a pid that is no longer the host's.
 */
#include "tests/host/host_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace marquo::test {

// The last call after the deadline catches a condition that came true during the final sleep, and
// gives a zero limit one try.
bool pollUntil(std::chrono::seconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

HostRun::HostRun(const std::string& display, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment) {
  char pattern[] = "/tmp/marquo-host-test-XXXXXX";
  // On failure mPid stays -1 and mFolder empty, so signal and the destructor do nothing.
  if (!mkdtemp(pattern)) return;
  mFolder = pattern;
  std::filesystem::create_directories(mFolder / "home");
  std::filesystem::create_directories(mFolder / "runtime");
  chmod((mFolder / "runtime").c_str(), 0700);
  const std::string program = std::string(MARQUO_BINARY_DIR) + "/host/marquo-host";
  mPid = fork();
  if (mPid == 0) {
    // Makes the child's session id equal to its pid, which is what sessionProcesses looks for.
    setsid();
    // The kernel kills the host if the test process dies before its destructor can.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int errors = open((mFolder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", (mFolder / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (mFolder / "runtime").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/marquo-test-bus", 1);
    setenv("MARQUO_SAVER_TRACE", (mFolder / "trace").c_str(), 1);
    setenv("MARQUO_LOG_STDERR", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Set last and overwriting, so a caller's value wins over the defaults above.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the exit handlers inherited from the test
    // process.
    _exit(127);
  }
}

HostRun::~HostRun() {
  if (mPid > 0 && !mEnded) {
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
  }
  if (!mFolder.empty() && !std::getenv("MARQUO_KEEP_TEST_FILES")) {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }
}

void HostRun::signal(int number) const {
  if (mPid > 0 && !mEnded) kill(mPid, number);
}

std::optional<int> HostRun::wait(std::chrono::seconds limit) {
  int status = 0;
  // mEnded is tested first because a child can be reaped only once; a later wait returns the
  // stored status.
  const bool ended = pollUntil(limit, [&] { return mEnded || waitpid(mPid, &status, WNOHANG) == mPid; });
  if (!ended) return std::nullopt;
  if (!mEnded) {
    mEnded = true;
    mStatus = WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
  }
  return mStatus;
}

// Empty while the trace file does not exist yet, so it can be polled from the start.
std::vector<std::string> HostRun::trace() const {
  std::vector<std::string> lines;
  std::ifstream file(mFolder / "trace");
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string HostRun::errors() const {
  std::ifstream file(mFolder / "stderr");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int HostRun::sessionProcesses() const {
  int alive = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Only all-digit names in /proc are processes, and only those can go through stoi.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stoi(name));
    if (getsid(pid) == mPid) ++alive;
  }
  return alive;
}

}  // namespace marquo::test
