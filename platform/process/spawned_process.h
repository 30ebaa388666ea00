#pragma once
// A program started by the real backend, watched through its pid with waitpid.
#include <optional>

#include "platform/process/process.h"

namespace marquo::process {

class SpawnedProcess : public Process {
 public:
  explicit SpawnedProcess(int pid) : mPid(pid) {}
  // A program still running when its handle goes is reaped by a thread of its own once it
  // ends, so that no zombie is left behind.
  ~SpawnedProcess() override;

  int pid() const override { return mPid; }
  bool hasEnded() override;
  std::optional<ExitStatus> status() override;
  ExitStatus wait() override;

 private:
  // Takes the result of waitpid: `waited` its return value, `raw` the status it filled in.
  void record(int waited, int raw);

  int mPid;
  std::optional<ExitStatus> mStatus;
};

}  // namespace marquo::process
