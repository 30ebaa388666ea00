#include "platform/log/log.h"

#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace marquo::log {
namespace {

std::mutex& sinkLock() {
  static std::mutex lock;
  return lock;
}

// Live captures, oldest first; the newest receives the lines.
std::vector<Capture*>& captures() {
  static std::vector<Capture*> live;
  return live;
}

bool echoToStderr() {
  static const bool echo = isatty(STDERR_FILENO) == 1 || std::getenv("MARQUO_LOG_STDERR") != nullptr;
  return echo;
}

void toJournal(const Entry& entry) {
  const int priority = entry.level == Level::Error ? LOG_ERR : LOG_INFO;
  const int message = static_cast<int>(entry.message.size());
  // A journal that is not running is not an error for the program: the line is simply lost.
  if (entry.subsystem.empty()) {
    sd_journal_send("MESSAGE=%.*s", message, entry.message.data(), "PRIORITY=%i", priority,
                    "SYSLOG_IDENTIFIER=marquo", nullptr);
  } else {
    sd_journal_send("MESSAGE=%.*s", message, entry.message.data(), "PRIORITY=%i", priority, "SUBSYSTEM=%s",
                    entry.subsystem.c_str(), "CATEGORY=%s", entry.category.c_str(),
                    "SYSLOG_IDENTIFIER=marquo", nullptr);
  }
}

void toStderr(const Entry& entry) {
  if (entry.subsystem.empty()) {
    std::fprintf(stderr, "%s\n", entry.message.c_str());
  } else {
    std::fprintf(stderr, "%s[%s] %s%s\n", entry.subsystem.c_str(), entry.category.c_str(),
                 entry.level == Level::Error ? "error: " : "", entry.message.c_str());
  }
}

}  // namespace

void write(Entry entry) {
  std::lock_guard guard(sinkLock());
  if (!captures().empty()) {
    captures().back()->mEntries.push_back(std::move(entry));
    return;
  }
  toJournal(entry);
  if (echoToStderr()) toStderr(entry);
}

Logger::Logger(std::string subsystem, std::string category)
    : mSubsystem(std::move(subsystem)), mCategory(std::move(category)) {}

void Logger::info(std::string_view message) const {
  write({mSubsystem, mCategory, Level::Info, std::string(message)});
}

void Logger::error(std::string_view message) const {
  write({mSubsystem, mCategory, Level::Error, std::string(message)});
}

void systemLog(std::string_view line, Level level) {
  write({{}, {}, level, std::string(line)});
}

Capture::Capture() {
  std::lock_guard guard(sinkLock());
  captures().push_back(this);
}

Capture::~Capture() {
  std::lock_guard guard(sinkLock());
  // Usually the newest ends first, but a capture may end out of order: it leaves the list
  // wherever it stands, so the sink never points at a capture that is gone.
  auto& live = captures();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::vector<Entry> Capture::entries() const {
  std::lock_guard guard(sinkLock());
  return mEntries;
}

std::vector<std::string> Capture::messages() const {
  std::lock_guard guard(sinkLock());
  std::vector<std::string> out;
  out.reserve(mEntries.size());
  for (const Entry& entry : mEntries) out.push_back(entry.message);
  return out;
}

void Capture::clear() {
  std::lock_guard guard(sinkLock());
  mEntries.clear();
}

}  // namespace marquo::log
