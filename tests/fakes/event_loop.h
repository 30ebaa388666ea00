#pragma once
// The Qt event loop in tests: one application object per process, and a loop that runs until
// a condition holds or a watchdog gives up.
#include <chrono>
#include <functional>

namespace marquo::fakes {

// Makes the process's QCoreApplication unless one exists already; it lives until exit.
void ensureApplication();

// Runs the event loop until `done` is true, checking after every event, or until `watchdog`
// has passed; true when `done` held. The watchdog only ends a test that would hang: no test
// waits on it for something to happen.
bool spinUntil(const std::function<bool()>& done,
               std::chrono::milliseconds watchdog = std::chrono::milliseconds(10000));

}  // namespace marquo::fakes
