#pragma once
// The offset of a calendar's zone from UTC at a moment: the one way the engine works it out,
// for the clock's wall time, the sky's local day and the geometry and atlas keys.
#include "platform/cal/calendar.h"

namespace marquo::cal {

// The zone's offset from UTC at `moment` (ms since 1970), in milliseconds and always whole
// seconds: the calendar's local fields at the moment less the moment's whole second. 0 for a
// moment that is not finite.
double zoneOffset(const Calendar& calendar, double moment);

}  // namespace marquo::cal
