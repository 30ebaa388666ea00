#pragma once
// The CPU a process has used, every thread included, read from /proc: for benchmarks whose work
// runs on threads of their own (software GL) or in another process (the X server).
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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

}  // namespace marquo::bench
