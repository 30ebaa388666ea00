/*
 * Turns waitpid results into one stored status, through the same step for polling and blocking.
 * Once the status is set, waitpid is not called again: a child can be reaped only once, and its
 * pid may then go to another process.
 */
#include "platform/process/spawned_process.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <sys/wait.h>

#include "platform/log/log.h"

namespace marquo::process {

SpawnedProcess::~SpawnedProcess() {
  if (mStatus) return;
  // Copied because the detached thread outlives this object.
  const int pid = mPid;
  std::thread([pid] {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

void SpawnedProcess::record(int waited, int raw) {
  if (waited == mPid) {
    if (WIFEXITED(raw)) {
      mStatus = ExitStatus{ExitStatus::How::Exited, WEXITSTATUS(raw)};
    } else if (WIFSIGNALED(raw)) {
      mStatus = ExitStatus{ExitStatus::How::Signalled, WTERMSIG(raw)};
    }
    return;
  }
  // A 0 from the non-blocking call means still running, and an interrupted call proves nothing;
  // both leave the status unset, so wait() loops again.
  if (waited < 0 && errno != EINTR) {
    // ECHILD: the program was reaped elsewhere; it has ended, but how is lost.
    log::systemLog("Marquo process: waitpid " + std::to_string(mPid) + " failed: " + std::strerror(errno),
                   log::Level::Error);
    mStatus = ExitStatus{ExitStatus::How::Exited, -1};
  }
}

bool SpawnedProcess::hasEnded() {
  if (mStatus) return true;
  int raw = 0;
  const int waited = waitpid(mPid, &raw, WNOHANG);
  record(waited, raw);
  return mStatus.has_value();
}

std::optional<ExitStatus> SpawnedProcess::status() {
  hasEnded();
  return mStatus;
}

ExitStatus SpawnedProcess::wait() {
  while (!mStatus) {
    int raw = 0;
    const int waited = waitpid(mPid, &raw, 0);
    record(waited, raw);
  }
  return *mStatus;
}

}  // namespace marquo::process
