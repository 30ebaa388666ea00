#pragma once
// The real `Processes`: posix_spawn for starting, /proc for finding, signals for ending.
#include "platform/process/process.h"

namespace marquo::process {

class SystemProcesses : public Processes {
 public:
  std::shared_ptr<Process> start(const Command& command) override;
  std::vector<Running> running(std::string_view name) override;
  bool terminate(int pid) override;
  bool isRunning(int pid) override;
};

}  // namespace marquo::process
