#include "platform/process/process.h"

#include <string>

#include "platform/log/log.h"

namespace marquo::process {
namespace {

Processes* gOverride = nullptr;

void logError(const std::string& message) {
  log::systemLog("Marquo process: " + message, log::Level::Error);
}

bool isPlainCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte != 0x7F;
}

// The scheme of an absolute address ("https" of "https://host/"), lower-cased; empty when the
// text starts with none.
std::string schemeOf(std::string_view address) {
  std::string scheme;
  for (const char c : address) {
    if (c == ':') return scheme;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = !scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
    if (!letter && !other) return {};
    scheme.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  return {};
}

}  // namespace

Process::~Process() = default;

void Process::whenEnded(const std::shared_ptr<Process>& process, loop::Loop& loop,
                        std::function<void(ExitStatus)> ended) {
  Process* raw = process.get();
  // The action holds the process until it has ended; cancelling the timer from inside its own
  // action releases the action (and that hold) once the action returns.
  raw->mPoll = loop.repeating(POLL_SECONDS, [process, ended = std::move(ended)] {
    if (!process->hasEnded()) return;
    process->mPoll.cancel();
    ended(process->status().value_or(ExitStatus{ExitStatus::How::Exited, -1}));
  });
}

Processes::~Processes() = default;

Processes& processes() {
  return gOverride != nullptr ? *gOverride : systemProcesses();
}

ProcessesOverride::ProcessesOverride(Processes& replacement) : mOuter(gOverride) {
  gOverride = &replacement;
}

ProcessesOverride::~ProcessesOverride() {
  gOverride = mOuter;
}

int run(const Command& command) {
  const std::shared_ptr<Process> started = processes().start(command);
  if (!started) return -1;
  const ExitStatus status = started->wait();
  return status.how == ExitStatus::How::Exited ? status.code : -1;
}

bool isOpenableAddress(std::string_view address) {
  if (schemeOf(address) != "https") return false;
  constexpr std::string_view SEPARATOR = "://";
  const std::size_t colon = address.find(':');
  if (address.substr(colon, SEPARATOR.size()) != SEPARATOR) return false;
  const std::string_view rest = address.substr(colon + SEPARATOR.size());
  const std::size_t hostEnd = rest.find_first_of("/?#");
  if (rest.substr(0, hostEnd).empty()) return false;
  for (const char c : address) {
    if (!isPlainCharacter(c)) return false;
  }
  return true;
}

bool openAddress(std::string_view address) {
  if (!isOpenableAddress(address)) {
    // Only the scheme: an address may carry a query the log need not keep.
    const std::string scheme = schemeOf(address);
    std::string reason = "the scheme \"" + scheme + "\" is not https";
    if (scheme.empty()) reason = "not an absolute address";
    if (scheme == "https") reason = "not a well-formed https address";
    logError("open refused: " + reason);
    return false;
  }
  const std::shared_ptr<Process> opener =
      processes().start(Command{"xdg-open", {std::string(address)}, Output::Discard});
  return opener != nullptr;
}

}  // namespace marquo::process
