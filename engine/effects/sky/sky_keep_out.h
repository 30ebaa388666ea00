#pragma once
// Placement that keeps the sky's clouds, sun and moon clear of the sign's text, read from the
// keep-out boxes that the renderer writes into its text room each frame (Effects::TextRoom)
// and cross-faded between the text's previous and current place. Main thread, like the boxes.
#include "engine/effects/effects.h"

namespace marquo::Effects {

// The band a cloud row occupies around its y: from y + top to y + bottom (top < 0 < bottom).
struct RowExtent {
  double top = -18;
  double bottom = 18;
};

// The row y of cloud k on a canvas h px high, moved clear of the text: above or below every
// box its band overlaps, whichever is nearer (and fits on the canvas without touching any
// box); clouds k mod 3 = 1, 2 of a family keep 0.6 and 1.2 band heights further away. A row
// that overlaps nothing, or that fits neither above nor below, stays where it is. Without
// keep-out boxes the row is y itself.
double cloudRow(const std::optional<KeepOut>& keepOut, double y, int k, double h, RowExtent ext);

// The point (x, y) of the sun's or moon's path on a w x h canvas moved clear of the text:
// pushed below a box whose side is +1 or above one whose side is -1 as the path nears it,
// and sideways toward the open half of the canvas when it comes close; always kept a margin
// 0.07h + 23 inside the canvas (except that a point already below the bottom margin may
// stay there). Without keep-out boxes the point is returned unchanged.
Double2 dodge(const std::optional<KeepOut>& keepOut, double x, double y, double w, double h);

// The keep-out boxes of the canvas's text room; none without a room or before its first boxes.
const std::optional<KeepOut>& keepOutOf(const Geo& geo);

}  // namespace marquo::Effects
