#pragma once
// The lightning timetable of the sky's weather layer: one flash in every 45-second slot of
// engine time, at a moment between 15 and 30 seconds into the slot chosen by the engine's
// hash. The weather layer draws its bolts by it and the sound-mix scheduler places its
// thunder after it, so both compute it from these functions alone. Pure functions of engine
// seconds; any thread.
#include <optional>

namespace marquo::Weather {

// Length of one flash slot in engine seconds.
inline constexpr double FLASH_SLOT = 45;
// How long a flash lasts, in seconds.
inline constexpr double FLASH_LENGTH = 0.6;

// The engine second of the flash of slot k (a whole number held as a double).
double flash(double k);

// The first flash at or after engine second t.
double nextFlash(double after);

// A flash that is showing: its slot and the seconds since it began (0 <= s < FLASH_LENGTH).
struct Flash {
  double k = 0;
  double s = 0;
  bool operator==(const Flash&) const = default;
};

// The flash showing at engine second t, if any. Only the slot that contains t is looked at.
std::optional<Flash> strikeAt(double t);

}  // namespace marquo::Weather
