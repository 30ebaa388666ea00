/*
 * Finds the other hosts by walking /proc and signals those that match in program name, user and
 * display. The other two functions serve the receiving host: one ignores the signal during
 * start-up, the other replaces the process with a fresh run of the same program.
 */
#include "host/reload.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace marquo::host {
namespace {

// The value of DISPLAY in a process's environment; empty when unset or unreadable.
std::string displayOf(const std::filesystem::path& process) {
  std::ifstream file(process / "environ", std::ios::binary);
  std::stringstream read;
  read << file.rdbuf();
  const std::string environment = read.str();
  std::size_t start = 0;
  while (start < environment.size()) {
    const std::size_t end = environment.find('\0', start);
    // Entries are separated by NUL bytes. For a last entry without one, `end` is npos and the
    // oversized length makes substr take the rest.
    const std::string entry = environment.substr(start, end - start);
    if (entry.rfind("DISPLAY=", 0) == 0) return entry.substr(8);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

}  // namespace

int reloadRunningHosts() {
  const char* ours = std::getenv("DISPLAY");
  const std::string display = ours ? ours : "";
  int asked = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    // Processes are the all-digit names: "1234" goes on, "self" is skipped.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == getpid()) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    struct stat owner {};
    // A process that has exited since it was listed fails stat and is passed over.
    if (command != "marquo-host" || stat(entry.path().c_str(), &owner) != 0 || owner.st_uid != getuid())
      continue;
    if (displayOf(entry.path()) != display) continue;
    if (kill(pid, SIGUSR1) == 0) ++asked;
  }
  return asked;
}

void holdReloads() {
  signal(SIGUSR1, SIG_IGN);
}

void restart(char** argv) {
  execv("/proc/self/exe", argv);
  std::perror("marquo-host: execv /proc/self/exe");
}

}  // namespace marquo::host
