// The programs the installer runs or ends: the host's reload, settings window and engine mode,
// and the settings windows it quits before it writes the store.
#include <algorithm>
#include <memory>

#include "installer/install/install.h"
#include "installer/install/pause.h"
#include "platform/loop/loop.h"
#include "platform/process/process.h"

namespace marquo::installer::Install {

namespace {

constexpr int QUIT_ROUNDS = 30;
constexpr double QUIT_PAUSE_SECONDS = 0.1;

// Starts a program that runs on after the call; its end is collected on the loop, so that it
// leaves no zombie behind. False when it cannot be started.
bool launch(std::vector<std::string> arguments) {
  const auto started =
      process::processes().start({std::string(HOST), std::move(arguments), process::Output::Discard});
  if (!started) return false;
  if (loop::hasCurrent()) process::Process::whenEnded(started, loop::current(), [](process::ExitStatus) {});
  return true;
}

}  // namespace

int run(std::string_view tool, const std::vector<std::string>& arguments) {
  return process::run({std::string(tool), arguments, process::Output::Discard});
}

void reloadHosts() {
  run(HOST, {"--reload"});
}

void quitSettings() {
  process::Processes& programs = process::processes();
  const std::vector<process::Running> settings = programs.running(SETTINGS_PROGRAM);
  for (const process::Running& program : settings) programs.terminate(program.pid);
  for (int round = 0; round < QUIT_ROUNDS; ++round) {
    const bool waiting =
        std::any_of(settings.begin(), settings.end(),
                    [&programs](const process::Running& program) { return programs.isRunning(program.pid); });
    if (!waiting) return;
    pause(QUIT_PAUSE_SECONDS);
  }
}

void openSettings() {
  if (launch({"--settings", std::string(panes()[0])})) return;
  launch({"--settings", std::string(panes()[1])});
}

void preview() {
  launch({"--engine"});
}

}  // namespace marquo::installer::Install
