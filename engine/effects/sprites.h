#pragma once
// The sprite makers: each returns a Kind that draws one shape in opaque white with its anchor
// at the origin, y downwards. All but `comet` and `glow` are sharp shapes (soft false, sharp 1)
// that take the sign's blur when baked; those two are gradients baked unblurred.
#include "engine/effects/effects.h"
#include "platform/draw/path.h"

namespace marquo::Effects {

// A filled circle of radius r; box (-r, -r, r, r).
Kind dot(double r);
// A filled w x h rectangle centred on the anchor.
Kind box(double w, double h);
// A filled w x h ellipse centred on the anchor.
Kind ellipse(double w, double h);
// A capsule of width w and length L ending at the anchor and lying along -x; box (-L, -w/2, 0, w/2).
Kind streak(double w, double length);
// A vertical capsule of width w and length L centred on the anchor.
Kind vline(double w, double length);
// A unit path scaled by size, stroked `stroke` px wide with round joins and caps when
// stroke > 0, else filled (non-zero rule); box 0.6 * size on every side.
Kind shape(const draw::Path& unit, double size, double stroke);
// A capsule of width w from the anchor to (L, 0) filled with a gradient from opaque white at
// the anchor to transparent at (L, 0); box (0, -w/2, L, w/2); soft.
Kind comet(double w, double length);
// A radial gradient from opaque white at the anchor to transparent at radius r; soft.
Kind glow(double r);

}  // namespace marquo::Effects
