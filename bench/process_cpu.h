#pragma once
// The CPU a process has used, every thread included, read from /proc: for benchmarks whose work
// runs on threads of their own (software GL) or in another process (the X server).
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace marquo::bench {

// User plus system CPU seconds of a process; -1 when unreadable.
inline double cpuSeconds(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  char text[1024] = {};
  const std::size_t size = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  const std::string line(text, size);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return -1;
  // After the name: the state, then 10 fields, then utime and stime (clock ticks).
  unsigned long long user = 0, system = 0;
  if (std::sscanf(line.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                  &system) != 2)
    return -1;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The CPU seconds the scheduler ran a process's threads that are alive now, to the nanosecond
// (/proc/PID/task/*/schedstat): for processes that wake often and briefly, whose clock-tick
// counts above would round every wake-up to a tick or to nothing; -1 when unreadable.
inline double runSeconds(pid_t pid) {
  std::error_code error;
  std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return -1;
  unsigned long long total = 0;
  bool any = false;
  for (const auto& task : tasks) {
    std::FILE* file = std::fopen((task.path() / "schedstat").c_str(), "r");
    if (!file) continue;
    unsigned long long ran = 0;
    if (std::fscanf(file, "%llu", &ran) == 1) {
      total += ran;
      any = true;
    }
    std::fclose(file);
  }
  return any ? static_cast<double>(total) / 1e9 : -1;
}

}  // namespace marquo::bench
