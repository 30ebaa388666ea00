#pragma once
// Programs the system starts: the location helper, the screen-saver host for a preview, the
// system tools of the installer, and the desktop's opener for web addresses.
//
// A program is started from an argument vector, never through a shell: no character of a path
// or an argument is ever interpreted. Everything goes through the process-wide `Processes`
// (`processes()`), which the real backend implements with posix_spawn and /proc; a test
// installs a `RecordingProcesses` (platform/process/recording_processes.h) with
// `ProcessesOverride`, so that no test ever ends a real program or opens anything.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/loop.h"

namespace marquo::process {

// Where a started program's standard output and standard error go.
enum class Output { Inherit, Discard };

struct Command {
  // An absolute path, or a bare name looked up in PATH ("xdg-open").
  std::string program;
  // The arguments after the program's name (argv[1...]), passed as they are.
  std::vector<std::string> arguments;
  Output output = Output::Inherit;

  bool operator==(const Command&) const = default;
};

// How a program ended: its exit status, or the signal that ended it.
struct ExitStatus {
  enum class How { Exited, Signalled };
  How how = How::Exited;
  // The exit status (0 to 255), or the signal number; -1 when the status was lost (the
  // program was reaped elsewhere).
  int code = 0;

  bool operator==(const ExitStatus&) const = default;
};

// One started program. Main thread only.
class Process {
 public:
  virtual ~Process();

  virtual int pid() const = 0;
  // Checks without blocking; true once the program has ended (it is then reaped).
  virtual bool hasEnded() = 0;
  // How it ended; absent while it runs.
  virtual std::optional<ExitStatus> status() = 0;
  // Blocks the calling thread until the program ends (for the installer's short tools only).
  virtual ExitStatus wait() = 0;

  // Calls `ended` on `loop`'s thread once the program has ended, by checking every
  // `POLL_SECONDS` on a timer of that loop; the timer holds the process, so `ended` comes even
  // when the caller drops its handle. Called again, it replaces the former callback.
  static void whenEnded(const std::shared_ptr<Process>& process, loop::Loop& loop,
                        std::function<void(ExitStatus)> ended);
  static constexpr double POLL_SECONDS = 0.1;

 private:
  loop::Timer mPoll;
};

// A program found running.
struct Running {
  int pid = 0;
  std::string name;  // the program's file name ("marquo-host")
  bool operator==(const Running&) const = default;
};

// The seam all starting, finding and ending of programs goes through.
class Processes {
 public:
  virtual ~Processes();

  // Starts the program; nothing when it cannot be started (the reason is in the log).
  virtual std::shared_ptr<Process> start(const Command& command) = 0;
  // The running programs of this user whose file name is `name`, this process excepted.
  virtual std::vector<Running> running(std::string_view name) = 0;
  // Asks a program to end (SIGTERM); false when there is no such program or it is not ours.
  virtual bool terminate(int pid) = 0;
  // True while a program with that pid runs (a zombie counts as ended).
  virtual bool isRunning(int pid) = 0;
};

// The real backend, made on first use.
Processes& systemProcesses();
// The seam in force: an override's, else `systemProcesses()`.
Processes& processes();

// Puts `replacement` in force while it lives; overrides nest. Main thread, tests only.
class ProcessesOverride {
 public:
  explicit ProcessesOverride(Processes& replacement);
  ~ProcessesOverride();
  ProcessesOverride(const ProcessesOverride&) = delete;
  ProcessesOverride& operator=(const ProcessesOverride&) = delete;

 private:
  Processes* mOuter;
};

// Starts the program, waits for it and returns its exit status; -1 when it cannot be started
// or did not exit by itself (ended by a signal). Blocks: for short system tools only.
int run(const Command& command);

// Opens a web address with the desktop's opener ("xdg-open"), in the user's browser. Only an
// absolute "https" address with a host is opened; any other scheme ("file:", "http:", a
// program's own scheme), a relative address, or one with white space or control characters is
// refused with a log line. True when the opener was started.
bool openAddress(std::string_view address);
// True when `openAddress` would pass the address to the opener.
bool isOpenableAddress(std::string_view address);

}  // namespace marquo::process
