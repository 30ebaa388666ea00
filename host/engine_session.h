#pragma once
// Engine mode: the screen saver as the system runs it. One black full-screen window and one
// view on every monitor, until a key, a pointer move, a signal or the given seconds end it;
// then every view is stopped, then taken out of its window, then freed.
//
// Main thread, with a QApplication on the X11 (xcb) platform.
#include <optional>

#include "host/saver_plugin.h"

namespace marquo::host {

// The process's exit status: 0, or 1 when no window or view could be made.
int runEngine(const SaverPlugin& plugin, std::optional<double> seconds);

}  // namespace marquo::host
