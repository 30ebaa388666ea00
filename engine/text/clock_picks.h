#pragma once
// The integer picks of a running clock: which digit, colon offset or am/pm mark shows at a
// local wall time t in milliseconds (milliseconds since 1970 plus the zone's offset). Every
// pick is floor(t / unit) reduced into 0 … modulus − 1, so it is a valid index into its glyph
// list for any t: times before 1970 count backwards from midnight like any other day, and a
// time that is not finite picks 0.
namespace marquo::Layout {

// floor(t / unit) mod modulus, always in 0 … modulus − 1 (0 when t / unit is not finite).
int clockPick(double t, double unit, int modulus);

// The hour shown: 0 … 23 on the 24-hour clock, else 1 … 12 (midnight and noon show 12).
int hourValue(double t, bool h24);
// The hour digit of a two-digit hour's tens position, and the units position of any hour.
int hourTensPick(double t, bool h24);
int hourUnitsPick(double t, bool h24);
// The colon entry: hour units digit × 6 + minute tens digit.
int colonPick(double t, bool h24);
int minuteTensPick(double t);
int minuteUnitsPick(double t);
int secondsTensPick(double t);
int secondsUnitsPick(double t);
// 1 ("pm") from 12:00 to 23:59, else 0 ("am").
int ampmPick(double t);

}  // namespace marquo::Layout
