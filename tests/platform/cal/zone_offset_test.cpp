// The zone's offset from UTC at a moment.
#include "platform/cal/zone_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace marquo::cal {
namespace {

// Offsets are positive east of UTC: Kolkata's 5.5 hours are 19800000 ms, and St. John's, 3.5 hours
// behind, gives -12600000. Berlin's local mean time of 53 minutes 28 seconds is 3208 seconds, so
// an offset need not be a whole number of minutes. An unknown zone counts as UTC and gives 0.
TEST(ZoneOffset, FollowsTheZoneAndItsDaylightSavingInWholeSeconds) {
  struct Case {
    const char* zone;
    double moment;  // ms since 1970
    double offset;  // ms
  };
  const double january = 1767225600000;  // 2026-01-01 00:00 UTC
  const double july = 1782864000000;     // 2026-07-01 00:00 UTC
  const Case cases[] = {
      {"UTC", january, 0},
      {"Europe/Berlin", january, 3600000},
      {"Europe/Berlin", july, 7200000},
      {"Asia/Kolkata", july, 19800000},
      {"America/St_Johns", january, -12600000},
      {"America/Los_Angeles", july, -25200000},
      {"Europe/Berlin", july + 999.75, 7200000},      // a moment between whole seconds
      {"Europe/Berlin", -62135596800000.0, 3208000},  // year 1: the zone's local mean time
      {"Not/A_Zone", july, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.moment));
    EXPECT_EQ(zoneOffset(Calendar(c.zone), c.moment), c.offset);
  }
}

// Berlin is ahead of UTC, so the expected 0 cannot be mistaken for its ordinary offset of one or
// two hours.
TEST(ZoneOffset, IsZeroForAMomentThatIsNotFinite) {
  const Calendar berlin("Europe/Berlin");
  for (const double moment :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(moment);
    EXPECT_EQ(zoneOffset(berlin, moment), 0);
  }
}

}  // namespace
}  // namespace marquo::cal
