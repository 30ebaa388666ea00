#pragma once
// The saver in a single window: an ordinary window of its own (window mode, for trying it
// out; closing it ends the host), or as an XScreenSaver hack in the window XScreenSaver made
// (or the root window), until XScreenSaver ends the hack with SIGTERM. In both the view is
// stopped, then taken out of the window, then freed.
//
// Main thread, with a QApplication on the X11 (xcb) platform.
#include <optional>

#include "host/saver_plugin.h"

namespace marquo::host {

// The process's exit status: 0, or 1 when no window or view could be made.
int runWindow(const SaverPlugin& plugin, std::optional<double> seconds);
// `window` none: the root window of the default screen. 1 as well for a window that does not
// exist on the display.
int runHack(const SaverPlugin& plugin, std::optional<unsigned long> window, std::optional<double> seconds);

}  // namespace marquo::host
