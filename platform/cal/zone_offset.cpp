/*
 * Reads the calendar's local fields as if they were UTC, turns them into milliseconds since 1970
 * and subtracts the moment's own whole second; the remainder is the offset.
 */
#include "platform/cal/zone_offset.h"

#include <cmath>
#include <cstdint>

namespace marquo::cal {
namespace {

// Days from 1970-01-01 to a proleptic Gregorian date, for any year the calendar gives.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Years run from March, so a leap day comes last: 1970-01-01 counts as day 306 of 1969 and gives
  // 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

double zoneOffset(const Calendar& calendar, double moment) {
  if (!std::isfinite(moment)) return 0;
  const Parts p = calendar.parts(moment);
  const double local = static_cast<double>(daysFromCivil(p.year, p.month, p.day)) * 86400000.0 +
                       p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0;
  // Floor, since truncation would put moment -1500 in second -1000 instead of -2000.
  return local - std::floor(moment / 1000) * 1000;
}

}  // namespace marquo::cal
