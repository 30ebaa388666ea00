/*
 * Keeps the single weather layer in a function-local static, empty until install fills it.
 */
#include "engine/effects/sky/sky_weather.h"

#include <utility>

namespace marquo::Weather {
namespace {

std::optional<Layer>& installed() {
  static std::optional<Layer> slot;
  return slot;
}

}  // namespace

const Layer* layer() {
  const auto& slot = installed();
  return slot ? &*slot : nullptr;
}

// Returns the previous layer; pointers from layer() must not be kept across this call.
std::optional<Layer> install(std::optional<Layer> next) {
  return std::exchange(installed(), std::move(next));
}

}  // namespace marquo::Weather
