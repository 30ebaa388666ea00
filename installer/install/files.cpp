/*
 * Reads whole files, replaces files in one step and judges whether a path lies below the home
 * folder. A write fills a temporary file in the target's own folder, flushes it and renames it
 * over the target, then flushes the folder. File errors come back as false or an empty result,
 * without a reason.
 */
#include "installer/install/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

namespace marquo::installer::files {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> readWhole(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (stream.bad()) return std::nullopt;
  return bytes;
}

namespace {

bool writeAll(int descriptor, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    // An interrupted write is repeated and a short one continues from `done`; a write of zero
    // bytes counts as a failure, so the loop cannot spin.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Flushes the folder's entry of a renamed file; a folder that cannot be opened or flushed
// leaves the rename done, so that is no failure.
void flushFolder(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

bool writeAtomically(const fs::path& file, const std::vector<std::uint8_t>& bytes, fs::perms permissions) {
  // The same folder means the same file system, which `rename` needs to replace the target in one
  // step.
  std::string name = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) return false;
  // The mode and the bytes must reach the disk before the rename, or a crash could leave the
  // target's name on an incomplete file.
  const bool written = writeAll(descriptor, bytes) &&
                       ::fchmod(descriptor, static_cast<mode_t>(permissions & fs::perms::mask)) == 0 &&
                       ::fsync(descriptor) == 0;
  const bool closed = ::close(descriptor) == 0;
  if (!written || !closed || ::rename(name.c_str(), file.c_str()) != 0) {
    ::unlink(name.c_str());
    return false;
  }
  flushFolder(file.parent_path());
  return true;
}

bool isBelowHome(const fs::path& path, const fs::path& home) {
  if (!path.is_absolute() || !home.is_absolute() || home.empty()) return false;
  const fs::path normalHome = home.lexically_normal();
  // With the root as home, every other absolute path would pass.
  if (normalHome == normalHome.root_path()) return false;
  // Compares path text only and resolves no links. For the home /home/x, /home/x/a gives "a" and
  // passes, while /home/x/../y gives "../y" and /home/x gives ".", both refused.
  const fs::path relative = path.lexically_normal().lexically_relative(normalHome);
  if (relative.empty() || relative == ".") return false;
  return *relative.begin() != "..";
}

}  // namespace marquo::installer::files
