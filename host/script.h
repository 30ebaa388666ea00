#pragma once
// Script mode: a test driver that makes and drives the plug-in's views in any order a script
// gives, on fake surfaces (windows of the host's own that are never shown). One call a line:
//
//   make NAME WIDTHxHEIGHT [preview]   a new view
//   window NAME                        moved into a fresh window of its size
//   unwindow NAME                      taken out of its window
//   start NAME | stop NAME | frame NAME
//   sheet NAME                         asks for an options window, then closes it
//   free NAME                          frees the view, whatever state it is in
//   wait SECONDS                       runs the event loop that long (at most 60)
//
// Blank lines and lines starting with "#" are skipped. Views the script leaves are freed at
// the end, in the order they were made. Each call is echoed to standard output as it runs.
#include <optional>
#include <string>
#include <vector>

#include "host/saver_plugin.h"

namespace marquo::host {

enum class Call { Make, Window, Unwindow, Start, Stop, Frame, Sheet, Free, Wait };

struct ScriptStep {
  Call call = Call::Make;
  std::string name;
  int width = 0;
  int height = 0;
  bool preview = false;
  double seconds = 0;
};

// The steps of `text`; nothing, with `error` naming the line, for a line that is not a call,
// a name used before it was made or after it was freed, or a size or time out of range.
std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, std::string& error);

// Runs the steps; 0, or 1 when the plug-in made no view. Main thread, with a QApplication on
// the X11 (xcb) platform.
int runScript(const SaverPlugin& plugin, const std::vector<ScriptStep>& steps);

}  // namespace marquo::host
