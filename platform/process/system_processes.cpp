/*
 * Starts programs with posix_spawn and finds, checks and signals them by pid through /proc. The
 * backend keeps no list of what it started: a started child lives on in the handle returned to the
 * caller, which also reaps it, and each query reads /proc afresh. Entries may vanish while they
 * are being read, so an unreadable one counts as no process.
 */
#include "platform/process/system_processes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/log/log.h"
#include "platform/process/spawned_process.h"

extern char** environ;

namespace marquo::process {
namespace {

void logError(const std::string& message) {
  log::systemLog("Marquo process: " + message, log::Level::Error);
}

// Everything posix_spawn needs beside the argument vector, released in one place.
class SpawnSetup {
 public:
  explicit SpawnSetup(Output output) {
    // Each step runs only if the ones before it succeeded, so a single flag tells start() whether
    // the whole set-up holds.
    mReady = posix_spawn_file_actions_init(&mActions) == 0;
    mReady = mReady && posix_spawnattr_init(&mAttributes) == 0;
    // The child starts with no signal blocked and every signal at its default action,
    // whatever the parent (a Qt program, a test) has changed.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    mReady = mReady && posix_spawnattr_setsigmask(&mAttributes, &none) == 0;
    mReady = mReady && posix_spawnattr_setsigdefault(&mAttributes, &all) == 0;
    // Without these flags posix_spawn ignores the mask and the default set stored above.
    mReady =
        mReady && posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    if (output == Output::Discard) {
      // Order matters: descriptor 1 must already point to /dev/null when it is duplicated onto 2,
      // or standard error would follow the parent's output.
      mReady = mReady && posix_spawn_file_actions_addopen(&mActions, 1, "/dev/null", O_WRONLY, 0) == 0;
      mReady = mReady && posix_spawn_file_actions_adddup2(&mActions, 1, 2) == 0;
    }
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&mActions);
    posix_spawnattr_destroy(&mAttributes);
  }
  // A copy would destroy the same spawn structures twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool ready() const { return mReady; }
  const posix_spawn_file_actions_t* actions() const { return &mActions; }
  const posix_spawnattr_t* attributes() const { return &mAttributes; }

 private:
  bool mReady = false;
  posix_spawn_file_actions_t mActions{};
  posix_spawnattr_t mAttributes{};
};

// The owner and state of /proc/<pid>; nothing when there is no such process.
struct ProcessEntry {
  uid_t owner = 0;
  bool zombie = false;
};

std::optional<ProcessEntry> entryOf(int pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  struct stat facts {};
  if (stat(folder.c_str(), &facts) != 0) return std::nullopt;
  std::ifstream statusFile(folder + "/stat");
  std::string text;
  std::getline(statusFile, text);
  // "pid (name) S ...": the state follows the name's closing parenthesis.
  const std::size_t close = text.rfind(')');
  // The search runs from the end because a name may itself hold a parenthesis: in "42 (a) b) S 1"
  // the last one is followed by a space and then the state, S. The length check also covers the
  // empty text left when the process ends between the two reads.
  if (close == std::string::npos || close + 2 >= text.size()) return std::nullopt;
  return ProcessEntry{facts.st_uid, text[close + 2] == 'Z'};
}

// The file name of a process's program: of its executable, else its command name.
std::string programName(const std::filesystem::path& folder) {
  std::error_code failure;
  // The link cannot be read for some processes, such as kernel threads. The command name used
  // instead is cut by the kernel to 15 characters, so a longer program name would not match there.
  const std::filesystem::path executable = std::filesystem::read_symlink(folder / "exe", failure);
  if (!failure) return executable.filename().string();
  std::ifstream command(folder / "comm");
  std::string name;
  std::getline(command, name);
  return name;
}

bool isPid(const std::string& text) {
  // Nine digits reach at most 999999999, which fits an int, so the std::stoi in running() cannot
  // overflow and throw.
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<Process> SystemProcesses::start(const Command& command) {
  if (command.program.empty()) {
    logError("start refused: no program");
    return nullptr;
  }
  // Holds pointers into the command's own strings, which must stay alive and unchanged until the
  // spawn call returns. The two extra places are for the program name and the closing null.
  std::vector<char*> arguments;
  arguments.reserve(command.arguments.size() + 2);
  arguments.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& argument : command.arguments)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  const SpawnSetup setup(command.output);
  if (!setup.ready()) {
    logError("posix_spawn set-up failed for " + command.program);
    return nullptr;
  }
  pid_t pid = 0;
  // A bare name is looked up in PATH; a path is run as it stands.
  const bool bare = command.program.find('/') == std::string::npos;
  const int failure = bare ? posix_spawnp(&pid, command.program.c_str(), setup.actions(), setup.attributes(),
                                          arguments.data(), environ)
                           : posix_spawn(&pid, command.program.c_str(), setup.actions(), setup.attributes(),
                                         arguments.data(), environ);
  // posix_spawn returns the error number instead of setting errno, so the message is made from the
  // result.
  if (failure != 0) {
    logError("posix_spawn " + command.program + " failed: " + std::strerror(failure));
    return nullptr;
  }
  return std::make_shared<SpawnedProcess>(pid);
}

std::vector<Running> SystemProcesses::running(std::string_view name) {
  std::vector<Running> found;
  std::error_code failure;
  std::filesystem::directory_iterator folders("/proc", failure);
  if (failure) {
    logError("reading /proc failed: " + failure.message());
    return found;
  }
  const uid_t user = getuid();
  const int self = getpid();
  for (const std::filesystem::directory_entry& folder : folders) {
    const std::string text = folder.path().filename().string();
    if (!isPid(text)) continue;
    const int pid = std::stoi(text);
    if (pid == self) continue;
    const std::optional<ProcessEntry> entry = entryOf(pid);
    // Ownership and state are checked before the program name is read, so other users' processes
    // are dropped without following their links.
    if (!entry || entry->owner != user || entry->zombie) continue;
    const std::string program = programName(folder.path());
    if (program == name) found.push_back(Running{pid, program});
  }
  return found;
}

bool SystemProcesses::terminate(int pid) {
  // Never 0 or a negative number: those would signal whole process groups.
  if (pid <= 1) {
    logError("terminate refused for pid " + std::to_string(pid));
    return false;
  }
  const std::optional<ProcessEntry> entry = entryOf(pid);
  // A zombie still accepts signals, so without this check kill would succeed and report true for a
  // program that has already ended.
  if (!entry || entry->zombie || entry->owner != getuid()) return false;
  // Success means only that the signal was sent; the program may handle it late or ignore it, and
  // isRunning tells when it has gone.
  if (kill(pid, SIGTERM) != 0) {
    logError("kill " + std::to_string(pid) + " failed: " + std::strerror(errno));
    return false;
  }
  return true;
}

bool SystemProcesses::isRunning(int pid) {
  // Unlike terminate, this does not check the owner: another user's live process counts as
  // running.
  if (pid <= 0) return false;
  const std::optional<ProcessEntry> entry = entryOf(pid);
  return entry && !entry->zombie;
}

Processes& systemProcesses() {
  static SystemProcesses backend;
  return backend;
}

}  // namespace marquo::process
