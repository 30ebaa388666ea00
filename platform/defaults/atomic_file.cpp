/*
 * Writes the bytes to a uniquely named sibling of the target, flushes and closes it, and only then
 * renames it over the target. A failure at a step up to the rename is logged once, skips the later
 * steps and ends in removal of the sibling. The folder is flushed last.
 */
#include "platform/defaults/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/log/log.h"

namespace marquo::defaults {
namespace {

// Reads errno, so it has to run before another system call can change it.
void logFailure(const std::string& call, const std::filesystem::path& path) {
  log::systemLog("Marquo defaults: " + call + " " + path.string() + " failed: " + std::strerror(errno),
                 log::Level::Error);
}

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than it was given; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Flushes the folder's entry list, so that a rename inside it is on disk.
void syncFolder(const std::filesystem::path& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    logFailure("open", folder);
    return;
  }
  if (fsync(descriptor) != 0) logFailure("fsync", folder);
  close(descriptor);
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::string pattern = path.string() + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) {
    logFailure("mkostemp", pattern);
    return false;
  }
  const std::filesystem::path temporary(name.data());
  bool ok = writeAll(descriptor, bytes);
  if (!ok) logFailure("write", temporary);
  if (ok && fsync(descriptor) != 0) {
    logFailure("fsync", temporary);
    ok = false;
  }
  // The descriptor is closed even after a failure, but a close error is logged only when nothing
  // failed before it.
  if (close(descriptor) != 0 && ok) {
    logFailure("close", temporary);
    ok = false;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    logFailure("rename", temporary);
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  // The new content is already in place here, so a failed folder flush is logged and the result
  // stays true.
  syncFolder(folder);
  return true;
}

}  // namespace marquo::defaults
