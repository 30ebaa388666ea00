/*
 * Turns a position into a short JSON line and replaces the location file with new text in one
 * step. The text is written to a temporary file in the target's folder, flushed and closed, and
 * only then renamed over the target. Each failure on that path returns the stage it stopped at
 * with the system's error text.
 */
#include "locator/file/location_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/cal/user_settings.h"

namespace marquo::LocationFile {
namespace {

namespace fs = std::filesystem;

std::string systemError(int error) {
  return std::system_category().message(error);
}

bool writeAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0) {
      // An interrupted call wrote nothing, so the same text is tried again; a short write drops
      // only the part already written.
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Writes the temporary file and returns its path; on failure nothing is left behind.
std::optional<fs::path> writeTemporary(const fs::path& file, std::string_view text, std::string& detail) {
  // The temporary file shares the target's folder because a rename replaces a file atomically only
  // within one file system. mkstemp fills in the six X characters in place, so `pattern` then
  // holds the real name.
  std::string pattern = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) {
    detail = systemError(errno);
    return std::nullopt;
  }
  // Readable by the user's other programs, as a file written in the ordinary way would be.
  const bool written =
      ::fchmod(descriptor, 0644) == 0 && writeAll(descriptor, text) && ::fsync(descriptor) == 0;
  // The chain stops at its first failing step, so errno belongs to that step; it is saved before
  // close can overwrite it.
  const int writeError = errno;
  const bool closed = ::close(descriptor) == 0;
  if (!written || !closed) {
    detail = systemError(written ? errno : writeError);
    ::unlink(pattern.c_str());
    return std::nullopt;
  }
  return fs::path(pattern);
}

}  // namespace

std::optional<fs::path> path() {
  const std::string home = cal::user().home;
  if (home.empty()) return std::nullopt;
  return fs::path(home) / RELATIVE_PATH;
}

double tenth(double x) {
  return std::round(x * 10.0) / 10.0;
}

std::string fixText(double latitude, double longitude) {
  char text[96];
  const int length =
      std::snprintf(text, sizeof text, "{\"lat\":%.1f,\"lon\":%.1f}", tenth(latitude), tenth(longitude));
  // snprintf returns the length the full text needs, so a value of 96 or more means it was cut.
  // For -33.86 and 151.21 the text is {"lat":-33.9,"lon":151.2}, 25 characters.
  if (length < 0 || static_cast<size_t>(length) >= sizeof text) return {};
  return std::string(text, static_cast<size_t>(length));
}

WriteOutcome write(const fs::path& file, std::string_view text) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error || !fs::is_directory(file.parent_path())) {
    return {WriteOutcome::Failure::CreatingFolder,
            error ? error.message() : file.parent_path().string() + " is not a folder"};
  }
  std::string detail;
  const std::optional<fs::path> temporary = writeTemporary(file, text, detail);
  if (!temporary) return {WriteOutcome::Failure::WritingTemporary, detail};
  if (::rename(temporary->c_str(), file.c_str()) != 0) {
    // Saved first, since unlink may change errno.
    const int renameError = errno;
    ::unlink(temporary->c_str());
    return {WriteOutcome::Failure::Replacing, systemError(renameError)};
  }
  return {};
}

}  // namespace marquo::LocationFile
