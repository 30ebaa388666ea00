/*
 * Keeps a module's values as one JSON object in memory, backed by a file. Lookups decode a member
 * of the held object on each call and touch no file. synchronize and write both go through load,
 * which tells a missing, a corrupt and an unreadable file apart. set and remove end in write,
 * which changes the held copy first, then makes the same change to freshly read content under the
 * file lock and replaces the file. A store that got no path stays unusable, and synchronize and
 * write turn it away.
 */
#include "platform/defaults/store.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/cal/user_settings.h"
#include "platform/defaults/atomic_file.h"
#include "platform/defaults/file_lock.h"
#include "platform/defaults/stored_form.h"
#include "platform/log/log.h"

namespace marquo::defaults {
namespace {

void logError(const std::string& message) {
  log::systemLog("Marquo defaults: " + message, log::Level::Error);
}

// The name becomes part of a file name: "a/b" fails on the slash, ".." on its leading dot, while
// "a.b-2" passes.
bool isSafeModuleName(std::string_view module) {
  if (module.empty() || module.front() == '.') return false;
  for (const char c : module) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

std::filesystem::path lockPath(const std::filesystem::path& path) {
  return path.string() + ".lock";
}

// Missing and Failed must stay apart: a missing file counts as an empty object that a write may
// fill, while a write over a file that failed to read would drop the keys it holds.
enum class ReadOutcome { Read, Missing, Failed };

ReadOutcome readFile(const std::filesystem::path& path, std::string& bytes) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    logError("open " + path.string() + " failed: " + std::strerror(errno));
    return ReadOutcome::Failed;
  }
  bytes.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      logError("read " + path.string() + " failed: " + std::strerror(errno));
      close(descriptor);
      return ReadOutcome::Failed;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  close(descriptor);
  return ReadOutcome::Read;
}

// "20260127T101500Z": when the corrupt file was found.
std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Renames a corrupt file to a name no other file has, so that nothing is overwritten.
void moveAside(const std::filesystem::path& path) {
  const std::string base = path.string() + ".corrupt-" + utcStamp();
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    // RENAME_NOREPLACE makes the check for a taken name and the rename one step, so a file that
    // appears in between is not replaced. EEXIST moves on to the next name: the plain stamp first,
    // then the stamp with "-2", up to "-999".
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      logError(path.string() + " is not a JSON object; kept aside as " + aside + ", read as empty");
      return;
    }
    if (errno != EEXIST) {
      logError("renameat2 " + path.string() + " failed: " + std::strerror(errno));
      return;
    }
  }
  logError("no free name to keep " + path.string() + " aside");
}

// The file's content: an object (empty when the file is missing or corrupt), or nothing when
// it could not be read. Called with the lock held.
std::optional<json::Value> load(const std::filesystem::path& path, bool& corrupt) {
  corrupt = false;
  std::string bytes;
  switch (readFile(path, bytes)) {
    case ReadOutcome::Missing:
      return json::Value::object();
    case ReadOutcome::Failed:
      return std::nullopt;
    case ReadOutcome::Read:
      break;
  }
  std::optional<json::Value> parsed = json::parseValue(bytes);
  // Valid JSON is not enough: a file holding [1, 2] parses, yet has no keys to look up, so it is
  // treated as corrupt too.
  if (parsed && parsed->is_object()) return parsed;
  corrupt = true;
  moveAside(path);
  return json::Value::object();
}

}  // namespace

Store::Store(std::string_view module) : Store(Located{}, standardPath(module)) {}

// The empty Located tag keeps this constructor apart from the one that takes a module name.
// Without a path it returns early, leaving mUsable false and the content an empty object.
Store::Store(Located, std::optional<std::filesystem::path> path) {
  if (!path) return;
  mPath = std::move(*path);
  mUsable = true;
  synchronize();
}

Store Store::atPath(std::filesystem::path path) {
  return Store(Located{}, std::move(path));
}

std::optional<std::filesystem::path> Store::standardPath(std::string_view module) {
  if (!isSafeModuleName(module)) {
    logError("module name \"" + std::string(module) + "\" refused");
    return std::nullopt;
  }
  std::filesystem::path config;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] == '/') {
    config = configHome;
  } else {
    const std::string home = cal::user().home;
    if (home.empty()) {
      logError("no home folder for the defaults of " + std::string(module));
      return std::nullopt;
    }
    config = std::filesystem::path(home) / ".config";
  }
  return config / "marquo" / (std::string(module) + ".json");
}

bool Store::synchronize() {
  if (!mUsable) return false;
  // The lock keeps a writer from renaming a new file in while a corrupt one is moved aside.
  std::error_code ignored;
  // Reading does not create the folder. Without it there is nowhere to put a lock file and nothing
  // to read, so the lock is skipped and load reports an empty object.
  const bool folderExists = std::filesystem::is_directory(mPath.parent_path(), ignored);
  std::optional<FileLock> lock;
  if (folderExists) lock.emplace(lockPath(mPath));
  bool corrupt = false;
  std::optional<json::Value> content = load(mPath, corrupt);
  // Returning before the assignment is what keeps the former copy after a failed read.
  if (!content) return false;
  mContent = std::move(*content);
  return !corrupt;
}

std::optional<Value> Store::value(std::string_view key) const {
  const auto found = mContent.find(key);
  if (found == mContent.end()) return std::nullopt;
  // Decoding happens here and not at load, so a member in an unknown form stays in mContent and
  // goes back to the file with the next write.
  return StoredForm::decode(*found);
}

std::optional<std::string> Store::string(std::string_view key) const {
  // The typed getters share this pattern: value() decodes into a local, the accessor gives nullptr
  // for another kind, and the content is copied out because the pointer ends with the local.
  const std::optional<Value> found = value(key);
  if (!found || found->string() == nullptr) return std::nullopt;
  return *found->string();
}

std::optional<std::int64_t> Store::integer(std::string_view key) const {
  const std::optional<Value> found = value(key);
  if (!found || found->integer() == nullptr) return std::nullopt;
  return *found->integer();
}

std::optional<double> Store::number(std::string_view key) const {
  const std::optional<Value> found = value(key);
  if (!found || found->number() == nullptr) return std::nullopt;
  return *found->number();
}

std::optional<bool> Store::boolean(std::string_view key) const {
  const std::optional<Value> found = value(key);
  if (!found || found->boolean() == nullptr) return std::nullopt;
  return *found->boolean();
}

std::optional<Data> Store::data(std::string_view key) const {
  std::optional<Value> found = value(key);
  if (!found || found->data() == nullptr) return std::nullopt;
  return *found->data();
}

bool Store::set(std::string_view key, const Value& value) {
  return write(key, value);
}

bool Store::remove(std::string_view key) {
  return write(key, std::nullopt);
}

// An absent value means removal. Encoding comes first, so a refused value changes neither the held
// copy nor the file.
bool Store::write(std::string_view key, const std::optional<Value>& value) {
  std::optional<json::Value> stored;
  if (value) {
    stored = StoredForm::encode(*value);
    if (!stored) {
      logError("value of \"" + std::string(key) + "\" refused: a number that is not finite");
      return false;
    }
  }
  // Used twice, on the held copy and on the content read under the lock, so both get the same
  // one-key change and other keys in the file keep what other processes wrote.
  const auto apply = [&](json::Value& content) {
    if (stored) {
      content[std::string(key)] = *stored;
    } else {
      content.erase(std::string(key));
    }
  };
  if (!mUsable) return false;
  // This process sees its own write whatever becomes of the file.
  apply(mContent);

  std::error_code failure;
  // A folder that already exists is no error here. It has to exist before the lock file can be
  // made inside it.
  std::filesystem::create_directories(mPath.parent_path(), failure);
  if (failure) {
    logError("create_directories " + mPath.parent_path().string() + " failed: " + failure.message());
    return false;
  }
  // Held to the end of the function, across the read, the change and the rename. Releasing it
  // sooner would let another process write in between and lose its key.
  const FileLock lock(lockPath(mPath));
  if (!lock.held()) return false;
  bool corrupt = false;
  std::optional<json::Value> content = load(mPath, corrupt);
  if (!content) return false;
  apply(*content);
  // With the replace handler, bytes that are not valid UTF-8 are written as U+FFFD; the default
  // handler would throw.
  const std::string text = content->dump(2, ' ', false, json::Value::error_handler_t::replace) + "\n";
  if (!writeFileAtomically(mPath, text)) return false;
  // Only reached once the file is replaced. On the earlier returns the held copy keeps its own
  // change but not what others wrote.
  mContent = std::move(*content);
  return true;
}

}  // namespace marquo::defaults
