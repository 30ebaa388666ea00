// Putting the carried screen saver in place: a full copy beside the target first, then one swap.
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "installer/install/files.h"
#include "installer/install/install.h"
#include "platform/log/log.h"

namespace marquo::installer::Install {

namespace fs = std::filesystem;

namespace {

CopyResult failure(const std::string& what, std::error_code error = {}) {
  return CopyResult{error ? what + ": " + error.message() : what};
}

// Removes a folder the installer made, below the home only, never following a link in it.
void discard(const fs::path& folder) {
  if (!files::isBelowHome(folder, home())) return;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A new, empty folder beside `installed` with a name of its own.
std::optional<fs::path> makeStaging(const fs::path& installed, std::error_code& error) {
  std::string name = (installed.parent_path() / ("." + installed.filename().string() + ".XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) {
    error = std::error_code(errno, std::generic_category());
    return std::nullopt;
  }
  return fs::path(name);
}

// Puts the folder at `staging` at `installed`. What was at `installed` (a folder, a file or a
// link, never followed) ends up at `staging` to be removed; a failure leaves both as they were.
std::error_code swapIntoPlace(const fs::path& staging, const fs::path& installed) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(installed, error))) {
    if (::rename(staging.c_str(), installed.c_str()) != 0) return {errno, std::generic_category()};
    return {};
  }
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return {errno, std::generic_category()};
  // A file system without an exchanging rename: move the former install aside, then the new one
  // in, and back again when that fails.
  const fs::path aside = staging.string() + "-former";
  if (::rename(installed.c_str(), aside.c_str()) != 0) return {errno, std::generic_category()};
  if (::rename(staging.c_str(), installed.c_str()) != 0) {
    const std::error_code failed(errno, std::generic_category());
    ::rename(aside.c_str(), installed.c_str());
    return failed;
  }
  ::rename(aside.c_str(), staging.c_str());
  return {};
}

}  // namespace

CopyResult copySaver() {
  const auto bundle = carried();
  if (!bundle) return failure("The installer carries no screen saver to install");
  return copySaver(*bundle);
}

CopyResult copySaver(const fs::path& carriedBundle) {
  const fs::path installed = target();
  if (installed.empty() || !files::isBelowHome(installed, home())) {
    return failure("There is no home folder to install the screen saver in");
  }
  std::error_code error;
  // The copy is of what the bundle's path names, also when that path is itself a link.
  const fs::path bundle = fs::canonical(carriedBundle, error);
  if (error || !fs::is_directory(bundle, error)) {
    return failure("The screen saver to install is missing: " + carriedBundle.string());
  }
  const fs::path folder = installed.parent_path();
  fs::create_directories(folder, error);
  if (!error && !fs::is_directory(folder, error)) error = std::make_error_code(std::errc::not_a_directory);
  if (error) return failure("The folder " + folder.string() + " could not be made", error);

  const auto staging = makeStaging(installed, error);
  if (!staging) return failure("The screen saver could not be copied into " + folder.string(), error);
  fs::copy(bundle, *staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (!error) fs::permissions(*staging, fs::status(bundle).permissions(), error);
  if (error) {
    discard(*staging);
    return failure("The screen saver could not be copied into " + folder.string(), error);
  }

  log::systemLog("Marquo install: no quarantine attribute to clear on this system; step skipped");

  error = swapIntoPlace(*staging, installed);
  discard(*staging);
  if (error) return failure("The screen saver could not be put in place at " + installed.string(), error);
  reloadHosts();
  return {};
}

}  // namespace marquo::installer::Install
