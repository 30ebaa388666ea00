// The "aurora" effect: a polar light drawn entirely by the field shader (field kind 2), which
// takes nothing but the canvas size and the engine time; all its motion and colour come from
// the shader.
#include "engine/effects/effects.h"
#include "engine/effects/field_only.h"

namespace marquo::Effects {
namespace {

FieldUniforms auroraField(const Geo& geo, double t, const std::optional<Wall>&,
                          const std::optional<SkyDay>&) {
  FieldUniforms u;
  u.kind = 2;
  u.size = {static_cast<float>(geo.w), static_cast<float>(geo.h)};
  u.v0 = {static_cast<float>(t), 0.f, 0.f, 0.f};
  return u;
}

const Registration entry{"aurora", &aurora};

}  // namespace

const Def& aurora() {
  static const Def def{.kinds = noKinds, .build = noInstances, .field = auroraField, .role = {}};
  return def;
}

}  // namespace marquo::Effects
