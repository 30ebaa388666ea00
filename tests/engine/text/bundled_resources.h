#pragma once
// The resources of the built bundle, for tests that lay out or shape text the way the engine
// does: made once for the test program and kept.
#include <memory>

#include "engine/text/resources.h"
#include "platform/resources/bundle.h"

namespace marquo {

inline const std::shared_ptr<const Resources>& builtResourcesHeld() {
  static const std::shared_ptr<const Resources> held = Resources::of(Bundle(MARQUO_BUNDLE_RESOURCES));
  return held;
}

inline const Resources& builtResources() {
  return *builtResourcesHeld();
}

}  // namespace marquo
