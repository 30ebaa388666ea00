#pragma once
// Python's plistlib as an independent reader and writer of property lists for tests.
//
// `readWithPlistlib` gives a file's tree as JSON: dictionaries as objects, arrays as arrays, and
// every other value as a text of its kind and value: "string:…", "integer:-42", "real:1.5",
// "bool:true", "date:2024-03-05T10:20:30" (UTC, with microseconds when it has them),
// "data:00ff" (lower-case hexadecimal) and "uid:3". `runPython` runs a script with arguments
// (no shell) and gives what it printed, or nothing when it failed.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/json.h"

extern char** environ;

namespace marquo::testing {

inline std::optional<std::string> runPython(const std::string& script,
                                            const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<std::string> words = {"python3", "-c", script};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got = 0; spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return output;
}

inline constexpr const char* PLISTLIB_DUMP = R"(
import datetime, json, plistlib, sys
def text(v):
    if isinstance(v, dict): return {k: text(x) for k, x in v.items()}
    if isinstance(v, list): return [text(x) for x in v]
    if isinstance(v, bool): return "bool:" + ("true" if v else "false")
    if isinstance(v, int): return "integer:%d" % v
    if isinstance(v, float): return "real:" + repr(v)
    if isinstance(v, str): return "string:" + v
    if isinstance(v, datetime.datetime): return "date:" + v.isoformat()
    if isinstance(v, bytes): return "data:" + v.hex()
    if isinstance(v, plistlib.UID): return "uid:%d" % v.data
    raise TypeError(type(v))
with open(sys.argv[1], "rb") as f:
    print(json.dumps(text(plistlib.load(f)), ensure_ascii=False))
)";

// The file's tree as plistlib reads it; null JSON when plistlib cannot read it.
inline json::Value readWithPlistlib(const std::filesystem::path& file) {
  const auto output = runPython(PLISTLIB_DUMP, {file.string()});
  if (!output) return nullptr;
  return json::Value::parse(*output, nullptr, false);
}

}  // namespace marquo::testing
