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

// The part of each cell that holds anything, for drawing the sprites over no more than that:
// the rectangle (atlas pixels: x, y, width, height) round the cell's pixels that are not fully
// transparent, grown by a pixel on every side so that a bilinear read just outside it reads
// only transparent pixels, and kept inside the cell. A cell with nothing in it gets no area.
std::vector<Float4> drawnParts(const Baked& baked);

}  // namespace marquo
