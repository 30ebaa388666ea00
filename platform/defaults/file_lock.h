#pragma once
// An exclusive `flock` of a lock file, held while the object lives. The lock file is made when
// missing and never removed, so that every process locks the same file.
#include <filesystem>

namespace marquo::defaults {

class FileLock {
 public:
  // Blocks until the lock is held; `held()` is false when the file could not be opened or
  // locked (the failing call is in the log).
  explicit FileLock(const std::filesystem::path& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return mDescriptor >= 0; }

 private:
  int mDescriptor = -1;
};

}  // namespace marquo::defaults
