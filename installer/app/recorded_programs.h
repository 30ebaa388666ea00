#pragma once
// A test hook of the installer program: with "MARQUO_RECORD_PROCESSES" naming a file, no program
// is started, found or ended; each start is appended to that file instead, as one line of the
// program and its arguments separated by tabs, and reported as a program that ended with
// status 0. No program is ever found running. Only the end-to-end test sets the variable.
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/process/process.h"

namespace marquo::installer {

class RecordedPrograms final : public process::Processes {
 public:
  explicit RecordedPrograms(std::filesystem::path file);

  // Main thread.
  std::shared_ptr<process::Process> start(const process::Command& command) override;
  std::vector<process::Running> running(std::string_view name) override;
  bool terminate(int pid) override;
  bool isRunning(int pid) override;

 private:
  std::filesystem::path mFile;
  int mNextPid = 1000;
};

}  // namespace marquo::installer
