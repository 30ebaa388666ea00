#pragma once
// The system's two logs.
//
// The unified log: a `Logger` names a subsystem and a category ("studio.pellwick.marquo.saver",
// "link") and writes info and error lines under them. The system log: `systemLog` writes one
// line that carries its own fixed prefix ("[MarquoEngine] ", "Marquo sound: ").
//
// Lines go to journald with SUBSYSTEM and CATEGORY fields, and also to stderr when stderr is a
// terminal or MARQUO_LOG_STDERR is set. While a `Capture` is alive every line goes to it
// instead, so tests can read what was logged. Any thread may log.
#include <string>
#include <string_view>
#include <vector>

namespace marquo::log {

enum class Level { Info, Error };

struct Entry {
  std::string subsystem;  // empty for the system log
  std::string category;   // empty for the system log
  Level level = Level::Info;
  std::string message;  // as written, prefix included for the system log

  bool operator==(const Entry&) const = default;
};

class Logger {
 public:
  Logger(std::string subsystem, std::string category);

  void info(std::string_view message) const;
  void error(std::string_view message) const;

  const std::string& subsystem() const { return mSubsystem; }
  const std::string& category() const { return mCategory; }

 private:
  std::string mSubsystem;
  std::string mCategory;
};

// One line to the system log; the caller puts its fixed prefix in front.
void systemLog(std::string_view line, Level level = Level::Info);

// Collects every line written while it lives, in order, from every thread. Captures nest:
// the newest one alive receives the lines, whichever order they end in.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<Entry> entries() const;
  // The messages alone, in order.
  std::vector<std::string> messages() const;
  void clear();

 private:
  friend void write(Entry entry);
  std::vector<Entry> mEntries;
};

}  // namespace marquo::log
