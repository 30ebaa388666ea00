#pragma once
// How the installer's actions wait on the main thread between two checks: a real sleep, unless
// a test puts its own pause in force (one that moves a manual clock), so that no test sleeps.
#include <functional>

namespace marquo::installer {

// Waits `seconds` on the calling thread through the pause in force.
void pause(double seconds);

// Puts `replacement` in force while it lives; overrides nest. Main thread, tests only.
class PauseOverride {
 public:
  explicit PauseOverride(std::function<void(double seconds)> replacement);
  ~PauseOverride();
  PauseOverride(const PauseOverride&) = delete;
  PauseOverride& operator=(const PauseOverride&) = delete;

 private:
  std::function<void(double)> mOuter;
};

}  // namespace marquo::installer
