#pragma once
// The clock sign's layout: which rows show, which pens draw them, the date line and the
// battery mark, fitted into the view and returned as up to four keyed sprites (time row,
// seconds stack, date row, battery) that the renderer redraws only when their keys change.
#include "engine/text/laid.h"
#include "engine/text/look.h"
#include "engine/text/resources.h"
#include "platform/cal/calendar.h"

namespace marquo::Layout {

// Lays out the clock of `look.block` in the fonts of `resources` for the dot pitch and the view's reference
// length (both in points) at the wall time `now` (milliseconds since 1970) in the calendar's zone. The
// returned sprites and key take a wall time in milliseconds since 1970 and add the zone offset
// taken at `now`. A clock that does not fit gives the empty `Laid`.
Laid clock(const Resources& resources, const Look& look, double pitch, double len, double now,
           const cal::Calendar& cal);

// The index of the size step of a block size: (size − 0.4) / 0.1 rounded half away from zero
// and held in 0 … 4.
std::size_t sizeStep(double blockSize);

}  // namespace marquo::Layout
