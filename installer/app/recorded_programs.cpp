/*
 * Each start opens, appends to and flushes the record file anew, so its line is written before the
 * caller gets a process that has already ended.
 */
#include "installer/app/recorded_programs.h"

#include <fstream>
#include <string>
#include <utility>

#include "platform/log/log.h"
#include "platform/process/recording_processes.h"

namespace marquo::installer {

RecordedPrograms::RecordedPrograms(std::filesystem::path file) : mFile(std::move(file)) {}

std::shared_ptr<process::Process> RecordedPrograms::start(const process::Command& command) {
  std::string line = command.program;
  for (const std::string& argument : command.arguments) line += "\t" + argument;
  std::ofstream stream(mFile, std::ios::app);
  stream << line << '\n';
  // A stream that failed to open or to write stays failed, so this one test covers opening,
  // writing and flushing; the caller then sees a program that could not be started.
  if (!stream.flush()) {
    log::systemLog("Marquo install: could not record " + command.program + " in " + mFile.string(),
                   log::Level::Error);
    return nullptr;
  }
  auto process = std::make_shared<process::RecordedProcess>(mNextPid++, command);
  // Finished before it is handed out, since no real program exists whose end could be awaited.
  process->finish();
  return process;
}

std::vector<process::Running> RecordedPrograms::running(std::string_view) {
  return {};
}

bool RecordedPrograms::terminate(int) {
  return false;
}

bool RecordedPrograms::isRunning(int) {
  return false;
}

}  // namespace marquo::installer
