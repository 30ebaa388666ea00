#pragma once
// The host program run as a process for one test: in a session of its own, on a given X
// display, with its home, runtime folder and trace file in a temporary folder, and no session
// bus (so the credential store starts nothing). Every wait is a bounded poll.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marquo::test {

class HostRun {
 public:
  // Starts build/host/marquo-host with `arguments` on `display`, with `environment` set too.
  HostRun(const std::string& display, const std::vector<std::string>& arguments,
          const std::vector<std::pair<std::string, std::string>>& environment = {});
  // Ends the host with SIGKILL if it still runs.
  ~HostRun();
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  pid_t pid() const { return mPid; }
  // Sends a signal to the host.
  void signal(int number) const;
  // Waits for the host to end; its exit status, or nothing when it was killed by a signal or
  // still runs after `limit`.
  std::optional<int> wait(std::chrono::seconds limit);
  // The lines of the trace of the shared services' starts and stops.
  std::vector<std::string> trace() const;
  // What the host wrote to stderr.
  std::string errors() const;
  // How many processes of the host's session are still alive (after it ended: any it left).
  int sessionProcesses() const;
  const std::filesystem::path& folder() const { return mFolder; }

 private:
  std::filesystem::path mFolder;
  pid_t mPid = -1;
  bool mEnded = false;
  std::optional<int> mStatus;
};

// Calls `done` every 100 ms until it answers true or `limit` passes; true when it answered true.
bool pollUntil(std::chrono::seconds limit, const std::function<bool()>& done);

}  // namespace marquo::test
