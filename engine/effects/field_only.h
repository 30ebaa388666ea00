#pragma once
// The sprite side of the effects that draw only a full-screen field (stage and aurora): no
// kinds, so no atlas, and no instances.
#include "engine/effects/effects.h"

namespace marquo::Effects {

inline std::vector<Kind> noKinds(const Geo&, const std::optional<SkyDay>&) {
  return {};
}

inline Inst noInstances(const Geo&, const Baked&, const std::optional<Wall>&, const std::optional<SkyDay>&) {
  return EMPTY;
}

}  // namespace marquo::Effects
