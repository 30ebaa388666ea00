#pragma once
// Baking an effect's sprite kinds into one atlas: each kind gets a cell (packed on shelves at
// most 2048 pixels wide), the kinds that are not soft are blurred in one layer per `sharp`
// value by `blur` × sharp pixels, and the soft kinds are drawn last without blur.
//
// A free function safe on any thread: it reads only its arguments, so the kinds' draw functions
// must only draw into the canvas they are given.
#include <optional>
#include <vector>

#include "engine/effects/baked.h"
#include "engine/effects/effects.h"

namespace marquo {

// Nothing for an empty list of kinds.
std::optional<Baked> bake(const std::vector<Kind>& kinds, double blur);

}  // namespace marquo
