#pragma once
// The solar table of the dynamic desktop picture: for each day of half a year, on the morning and
// the evening side of noon, the hour angles at which the picture changes from one of its eight
// images to the next, and for each change one sun position just before it and one just after.
// The desktop shows, for the sun's real position at the user's place, the image of the nearest
// row.
//
// All angles are in degrees; latitudes north positive; hour angles negative before noon and
// positive after. Pure functions; any thread.
#include <array>
#include <optional>
#include <vector>

namespace marquo::installer::Solar {

// Image indices: frame k of the picture is the moment k of `Wallpaper::moments()`.
inline constexpr int dawn = 0;
inline constexpr int morning = 1;
inline constexpr int noon = 2;
inline constexpr int afternoon = 3;
inline constexpr int golden = 4;
inline constexpr int dusk = 5;
inline constexpr int blue = 6;
inline constexpr int night = 7;

// The sun's centre at sunrise and sunset; where the dusk image gives way to the blue one; where
// twilight ends and the night image begins.
inline constexpr double horizon = -0.83;
inline constexpr double blueAt = -4.5;
inline constexpr double nightAt = -9;
// The golden image begins this hour angle (half an hour) before sunset.
inline constexpr double half = 7.5;

// The sun's declination through half a year, −23.44 · cos(j·π/24) for j = 0 … 24.
const std::array<double, 25>& declinations();
// The latitudes used when the user's is unknown: 37, then −37.
inline constexpr std::array<double, 2> assumed = {37, -37};

// One row of the table: the image shown near this sun position.
struct Entry {
  int i = 0;       // image index
  double alt = 0;  // sun altitude
  double az = 0;   // sun azimuth from north through east, 0 up to 360

  bool operator==(const Entry&) const = default;
};

// One change of image: at hour angle h (always positive) the picture goes from `near` (the image
// on the noon side) to `far`.
struct Change {
  double h = 0;
  int near = 0;
  int far = 0;

  bool operator==(const Change&) const = default;
};

enum class Side { Morning, Evening };

// The positive hour angle at which the sun stands at altitude `alt`; nothing when it never does
// that day.
std::optional<double> hourAngle(double lat, double dec, double alt);

struct Position {
  double alt = 0;
  double az = 0;
};
// The sun's altitude and azimuth at an hour angle.
Position position(double lat, double dec, double hour);

// The changes of one side of noon, nearest to noon first: evening noon → afternoon → golden →
// dusk → blue → night, morning noon → morning → dawn → night; those whose hour angle does not
// exist that day are left out (none on a day without sunset).
std::vector<Change> changes(double lat, double dec, Side side);

// The table for a latitude (clamped to −66 … 66), or for both `assumed` latitudes when none is
// given (also for one that is not finite): first the row (night, −90, 0), then, latitude by latitude,
// declination by declination, evening then morning, two rows per change. Altitudes and azimuths are rounded
// to 0.01. 401 rows for one latitude with a sunrise, a sunset and a full night every day, 801 without.
std::vector<Entry> table(std::optional<double> latitude);

}  // namespace marquo::installer::Solar
