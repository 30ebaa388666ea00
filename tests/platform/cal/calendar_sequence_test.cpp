// A calendar read moment after moment, as a frame loop reads it: every reading is the one a
// fresh calendar gives, across minutes, days and the zone's changes of offset.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cal/calendar.h"
#include "platform/cal/zone_offset.h"

namespace marquo::cal {
namespace {

constexpr double SECOND = 1000, MINUTE = 60000, HOUR = 3600000;

TEST(CalendarSequence, EveryReadingMatchesAFreshCalendar) {
  struct Case {
    const char* zone;
    double from;  // ms since 1970
    double step;  // ms between readings
    int count;
  };
  const Case cases[] = {
      // Berlin's clocks go forward at 01:00 UTC on 29 March 2026 and back on 25 October.
      {"Europe/Berlin", 1774746000000.0 - 40 * SECOND, 16.7, 6000},
      {"Europe/Berlin", 1792890000000.0 - 3 * MINUTE, 1001, 400},
      // Lord Howe moves its clocks by half an hour, at 15:30 UTC on 4 October 2025.
      {"Australia/Lord_Howe", 1759591800000.0 - 2 * MINUTE, 250, 1000},
      // Until 1893 Berlin kept its local mean time, 53 minutes and 28 seconds ahead.
      {"Europe/Berlin", -2422054408000.0 - 90 * SECOND, 333.25, 600},
      // Bissau left its local mean time at 01:00 UTC on 1 January 1912, 23:57:40 on its clocks:
      // in the middle of a local minute.
      {"Africa/Bissau", -1830380400000.0 - 90 * SECOND, 333.25, 600},
      // A new year's midnight in Kolkata, whose offset holds half hours.
      {"Asia/Kolkata", 1767205800000.0 - 2 * MINUTE, 16.7, 9000},
      {"UTC", 1767225600000.0 - 2 * MINUTE, 16.7, 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone + std::string(" from ") + std::to_string(c.from));
    const Calendar read(c.zone);
    int changes = 0;
    Parts last = read.parts(c.from);
    for (int i = 0; i < c.count; ++i) {
      const double moment = c.from + i * c.step;
      const Parts parts = read.parts(moment);
      ASSERT_EQ(parts, Calendar(c.zone).parts(moment)) << "at " << std::to_string(moment);
      ASSERT_EQ(zoneOffset(read, moment), zoneOffset(Calendar(c.zone), moment)) << std::to_string(moment);
      if (parts.minute != last.minute) ++changes;
      last = parts;
    }
    EXPECT_GT(changes, 0);
  }
}

TEST(CalendarSequence, TheClockGoingForwardAndBack) {
  const Calendar berlin("Europe/Berlin");
  const double change = 1774746000000.0;  // 01:00 UTC, 29 March 2026
  EXPECT_EQ(berlin.parts(change - SECOND), (Parts{2026, 3, 29, 1, 59, 59, 1}));
  EXPECT_EQ(berlin.parts(change), (Parts{2026, 3, 29, 3, 0, 0, 1}));
  EXPECT_EQ(zoneOffset(berlin, change), 2 * HOUR);
  // Earlier moments, as a wall clock set back gives them, read as they did.
  EXPECT_EQ(berlin.parts(change - 0.5), (Parts{2026, 3, 29, 1, 59, 59, 1}));
  EXPECT_EQ(zoneOffset(berlin, change - 0.5), HOUR);
  EXPECT_EQ(berlin.parts(change - 25 * HOUR), (Parts{2026, 3, 28, 1, 0, 0, 7}));
  const std::vector<double> odd = {std::nan(""), 1e308, -1e308};
  for (const double moment : odd) {
    SCOPED_TRACE(moment);
    EXPECT_EQ(berlin.parts(moment), Calendar("Europe/Berlin").parts(moment));
    EXPECT_EQ(berlin.parts(moment), Calendar("Europe/Berlin").parts(moment));  // read twice
  }
}

}  // namespace
}  // namespace marquo::cal
