#pragma once
// The sky scene's own sprite shapes: cloud bodies and their sunset-lit undersides, the moon
// by its phase, and the aeroplane. Each draws in opaque white with its anchor at the origin,
// y downwards, and touches nothing but the canvas it is given (it may run on a bake queue).
#include "engine/effects/effects.h"

namespace marquo::Effects {

// The body of a w x h cloud: a flat-bottomed rounded bar and three puffs, drawn in that order.
// With shade > 0 each part is filled with a vertical gradient from white at its top to grey
// (1 - shade) at its bottom; otherwise each is filled flat white.
void cloudFill(draw::Canvas& canvas, double w, double h, double shade);

// Which part of a cloud a sprite draws: the whole body, or only the belly that sunset light
// tints.
enum class CloudPart { body, belly };

// A w x h cloud: the body shaded by 0.2, or its belly, the lower half, flat white. Box (-w/2,
// -h/2, w/2, h/2).
Kind cloud(double w, double h, CloudPart part);

// The moon of radius r lit by `phase` (0...1) on the right or the left: a crescent below 0.5,
// a half disc at 0.5, the full disc at 1; nothing at all when phase <= 0. Box r on every side.
Kind moonKind(double phase, bool right, double r);

// An aeroplane s long with its nose toward +x: fuselage, wings and tail fin.
// Box (-0.5s, -0.32s, 0.5s, 0.32s).
Kind plane(double s);

}  // namespace marquo::Effects
