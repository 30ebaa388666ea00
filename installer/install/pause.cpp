/*
 * Sends each wait through one replaceable function held in a static, and sleeps for real while
 * that function is empty.
 */
#include "installer/install/pause.h"

#include <chrono>
#include <thread>

namespace marquo::installer {

namespace {

std::function<void(double)>& inForce() {
  static std::function<void(double)> replacement;
  return replacement;
}

}  // namespace

void pause(double seconds) {
  if (inForce()) {
    inForce()(seconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

PauseOverride::PauseOverride(std::function<void(double)> replacement) : mOuter(std::move(inForce())) {
  inForce() = std::move(replacement);
}

PauseOverride::~PauseOverride() {
  // Gives back what was in force before, so nested overrides must end in reverse order of
  // creation.
  inForce() = std::move(mOuter);
}

}  // namespace marquo::installer
