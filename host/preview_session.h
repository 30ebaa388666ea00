#pragma once
// Preview mode: the settings window with its preview and Options button, until it is closed, a
// signal, or the given seconds end it.
//
// Main thread, with a QApplication on the X11 (xcb) platform.
#include <optional>

#include "host/saver_plugin.h"

namespace marquo::host {

// The process's exit status: 0, or 1 when the window or its preview could not be made.
int runPreview(const SaverPlugin& plugin, std::optional<double> seconds);

}  // namespace marquo::host
