#pragma once
// A `Processes` for tests: it records what would have been started or ended and runs nothing.
// Started programs are `RecordedProcess`es that run until the test ends them with `finish`.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/process.h"

namespace marquo::process {

class RecordedProcess : public Process {
 public:
  RecordedProcess(int pid, Command command) : mPid(pid), mCommand(std::move(command)) {}

  int pid() const override { return mPid; }
  bool hasEnded() override { return mStatus.has_value(); }
  std::optional<ExitStatus> status() override { return mStatus; }
  // A recorded program that has not been finished ends at once, with status 0.
  ExitStatus wait() override;

  const Command& command() const { return mCommand; }
  // Ends the program with `status`.
  void finish(ExitStatus status = {}) { mStatus = status; }

 private:
  int mPid;
  Command mCommand;
  std::optional<ExitStatus> mStatus;
};

class RecordingProcesses : public Processes {
 public:
  std::shared_ptr<Process> start(const Command& command) override;
  std::vector<Running> running(std::string_view name) override;
  bool terminate(int pid) override;
  bool isRunning(int pid) override;

  // What was started, in order, and the processes made for it.
  std::vector<Command> started() const;
  const std::vector<std::shared_ptr<RecordedProcess>>& processes() const { return mProcesses; }
  // The pids asked to end, in order.
  const std::vector<int>& terminated() const { return mTerminated; }

  // From now on every start fails (returns nothing), as for a missing program.
  void refuseStarts() { mFailStarts = true; }
  // Programs that `running` and `isRunning` report; `terminate` ends them (they are no longer
  // reported), unless `ignoreTerminate` was called: then they keep running.
  void addRunning(Running program) { mRunning.push_back(std::move(program)); }
  void ignoreTerminate() { mIgnoreTerminate = true; }

 private:
  int mNextPid = 1000;
  bool mFailStarts = false;
  bool mIgnoreTerminate = false;
  std::vector<std::shared_ptr<RecordedProcess>> mProcesses;
  std::vector<Running> mRunning;
  std::vector<int> mTerminated;
};

}  // namespace marquo::process
