#pragma once
// Runs the Qt event loop of a mode until the application quits (input, a closed window), a
// signal (SIGTERM, SIGINT, SIGHUP), or `seconds` have passed. Main thread.
#include <optional>

namespace marquo::host {

void runUntilEnd(std::optional<double> seconds);

}  // namespace marquo::host
