/*
 * Checks that a date text with seconds, an optional fraction and an optional zone becomes seconds
 * since 1970 in UTC, and that other forms give no value.
 */
#include "saver/link/internet_date.h"

#include <gtest/gtest.h>

namespace marquo::InternetDate {
namespace {

// 2024-05-01 12:00 UTC, worked out independently of the parser.
constexpr double NOON_MAY_FIRST = 1714564800;

TEST(InternetDate, ReadsEveryZoneFormAsTheSameInstant) {
  // The offset is subtracted from the local time, and its sign covers the minutes too: 06:59 at
  // -05:01 is 06:59 + 5:01 = 12:00 UTC. The last row lies one second before 1970, so a negative
  // result is a valid value and not a sign of failure.
  const std::pair<std::string_view, double> cases[] = {
      {"2024-05-01T12:00:00Z", NOON_MAY_FIRST},
      {"2024-05-01T12:00:00", NOON_MAY_FIRST},  // no zone: UTC
      {"2024-05-01T12:00:00+00:00", NOON_MAY_FIRST},
      {"2024-05-01T07:00:00-05:00", NOON_MAY_FIRST},  // west of UTC
      {"2024-05-01T21:30:00+09:30", NOON_MAY_FIRST},  // east of UTC
      {"2024-05-01T12:00:00.250Z", NOON_MAY_FIRST + 0.25},
      {"2024-05-01T12:00:00.5", NOON_MAY_FIRST + 0.5},
      {"2024-05-01T06:59:00.125-05:01", NOON_MAY_FIRST + 0.125},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"2000-01-01T00:00:00Z", 946684800},
      {"1969-12-31T23:59:59Z", -1},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const std::optional<double> read = seconds(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_DOUBLE_EQ(*read, expected);
  }
}

TEST(InternetDate, RefusesTextsThatAreNotInternetDates) {
  // Many of these are near misses: 2023 has no 29 February, April has 30 days, and a fraction
  // needs at least one digit.
  for (std::string_view text :
       {"", "tomorrow", "2024-05-01", "2024-05-01 12:00:00Z", "2024-05-01T12:00Z", "2024-13-01T00:00:00Z",
        "2023-02-29T00:00:00Z", "2024-04-31T00:00:00Z", "2024-05-01T24:00:00Z", "2024-05-01T12:60:00Z",
        "2024-05-01T12:00:00.Z", "2024-05-01T12:00:00Zjunk", "2024-05-01T12:00:00+0500",
        "2024-05-01T12:00:00-5:00", "2024-05-01T12:00:00+24:00", "+2024-05-01T12:00:00Z"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(seconds(text).has_value());
  }
}

}  // namespace
}  // namespace marquo::InternetDate
