/*
 * Opens the lock file, creating it if needed, and waits in flock for exclusive ownership, which
 * lasts until the descriptor is closed.
 */
#include "platform/defaults/file_lock.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/log/log.h"

namespace marquo::defaults {

FileLock::FileLock(const std::filesystem::path& path) {
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    log::systemLog("Marquo defaults: open " + path.string() + " failed: " + std::strerror(errno),
                   log::Level::Error);
    return;
  }
  int locked = -1;
  // A signal can interrupt the wait with EINTR, which is no refusal, so the call is repeated.
  do {
    locked = flock(descriptor, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    log::systemLog("Marquo defaults: flock " + path.string() + " failed: " + std::strerror(errno),
                   log::Level::Error);
    close(descriptor);
    return;
  }
  // Set only once the lock is taken, so held() and the destructor never act on an unlocked
  // descriptor.
  mDescriptor = descriptor;
}

FileLock::~FileLock() {
  // Closing the descriptor releases the lock.
  if (mDescriptor >= 0) close(mDescriptor);
}

}  // namespace marquo::defaults
