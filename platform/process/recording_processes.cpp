/*
 * Keeps two separate sets: the handles made by starting, and the programs a test adds by hand.
 * Finding and terminating look only at the added ones, while isRunning consults both, so
 * terminating a started program's pid is recorded but returns false and leaves its handle running.
 */
#include "platform/process/recording_processes.h"

#include <algorithm>

namespace marquo::process {

ExitStatus RecordedProcess::wait() {
  if (!mStatus) mStatus = ExitStatus{};
  return *mStatus;
}

std::shared_ptr<Process> RecordingProcesses::start(const Command& command) {
  // A refused start uses up no pid and does not appear in started().
  if (mFailStarts) return nullptr;
  auto process = std::make_shared<RecordedProcess>(mNextPid++, command);
  mProcesses.push_back(process);
  return process;
}

std::vector<Running> RecordingProcesses::running(std::string_view name) {
  std::vector<Running> found;
  for (const Running& program : mRunning) {
    if (program.name == name) found.push_back(program);
  }
  return found;
}

bool RecordingProcesses::terminate(int pid) {
  // Recorded before the lookup, so unknown and repeated pids are listed too.
  mTerminated.push_back(pid);
  const auto program =
      std::find_if(mRunning.begin(), mRunning.end(), [&](const Running& r) { return r.pid == pid; });
  if (program == mRunning.end()) return false;
  if (!mIgnoreTerminate) mRunning.erase(program);
  return true;
}

bool RecordingProcesses::isRunning(int pid) {
  for (const Running& program : mRunning) {
    if (program.pid == pid) return true;
  }
  for (const std::shared_ptr<RecordedProcess>& process : mProcesses) {
    if (process->pid() == pid) return !process->hasEnded();
  }
  return false;
}

std::vector<Command> RecordingProcesses::started() const {
  std::vector<Command> commands;
  for (const std::shared_ptr<RecordedProcess>& process : mProcesses) commands.push_back(process->command());
  return commands;
}

}  // namespace marquo::process
