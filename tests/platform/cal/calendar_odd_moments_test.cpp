// Moments that are not a number or lie beyond the calendar's range.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/cal/calendar.h"

namespace marquo {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(CalendarOddMoments, NotANumberReadsAsTheEpoch) {
  const cal::Calendar calendar("UTC");
  EXPECT_EQ(calendar.parts(std::nan("")), calendar.parts(0));
  EXPECT_EQ(calendar.startOfDay(std::nan("")), 0);
  EXPECT_EQ(calendar.daysBetween(0, std::nan("")), std::nullopt);
}

TEST(CalendarOddMoments, MomentsBeyondTheRangeHaveFieldsInRange) {
  const cal::Calendar calendar("Europe/Berlin");
  for (const double moment : {INF, -INF, 1e308, -1e308, std::nan("")}) {
    SCOPED_TRACE(moment);
    const cal::Parts p = calendar.parts(moment);
    EXPECT_GE(p.month, 1);
    EXPECT_LE(p.month, 12);
    EXPECT_GE(p.day, 1);
    EXPECT_LE(p.day, 31);
    EXPECT_GE(p.hour, 0);
    EXPECT_LE(p.hour, 23);
    EXPECT_GE(p.minute, 0);
    EXPECT_LE(p.minute, 59);
    EXPECT_GE(p.weekday, 1);
    EXPECT_LE(p.weekday, 7);
  }
  // Infinities stop at the calendar's edges, in order.
  EXPECT_LT(calendar.parts(-INF).year, calendar.parts(0).year);
  EXPECT_GT(calendar.parts(INF).year, calendar.parts(0).year);
}

}  // namespace
}  // namespace marquo
