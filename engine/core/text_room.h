#pragma once
// Where the sign's text lies in a frame, for the sky of the view: the keep-out boxes of the
// text (and of the thermometer beside it) at the previous and current place, and the text band.
#include <optional>

#include "engine/effects/effects.h"
#include "engine/text/laid.h"
#include "engine/text/look.h"

namespace marquo {

// Whether the board is mirrored.
enum class Mirror { none, mirrored };

// The room of a text laid as `laid` at `place` on a W × H board (points), `edge` from the board's
// edge at a corner, moving `amp` either side and grown by `blur`; with `thermo` (the
// thermometer's unit in points) the thermometer's box comes first. On a mirrored board the
// thermometer stays where it is drawn while the sky is mirrored, so its box is mirrored into the
// sky's coordinates. A text with no height has no band.
Effects::TextRoom textRoomOf(const Laid& laid, const SignPlace& place, double W, double H, double edge,
                             double amp, double blur, std::optional<double> thermo, Mirror mirror);

}  // namespace marquo
