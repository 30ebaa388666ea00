#include "engine/text/clock_picks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace marquo {
namespace {

constexpr double HOUR = 3600000;
constexpr double MINUTE = 60000;
constexpr double SECOND = 1000;
constexpr double DAY = 24 * HOUR;

double at(int h, int m, int s) {
  return h * HOUR + m * MINUTE + s * SECOND;
}

// Every pick of one moment, written as the clock face reads it.
std::string face(double t, bool h24) {
  return std::to_string(Layout::hourValue(t, h24)) + ":" + std::to_string(Layout::minuteTensPick(t)) +
         std::to_string(Layout::minuteUnitsPick(t)) + ":" + std::to_string(Layout::secondsTensPick(t)) +
         std::to_string(Layout::secondsUnitsPick(t)) + (Layout::ampmPick(t) ? "p" : "a");
}

TEST(ClockPicks, ReadTheClockFaceOverADay) {
  struct Case {
    double t;
    const char* h12;
    const char* h24;
  } cases[] = {
      {at(0, 0, 0), "12:00:00a", "0:00:00a"},     {at(0, 59, 59), "12:59:59a", "0:59:59a"},
      {at(1, 0, 0), "1:00:00a", "1:00:00a"},      {at(9, 5, 7), "9:05:07a", "9:05:07a"},
      {at(11, 59, 59), "11:59:59a", "11:59:59a"}, {at(12, 0, 0), "12:00:00p", "12:00:00p"},
      {at(13, 30, 0), "1:30:00p", "13:30:00p"},   {at(19, 59, 59), "7:59:59p", "19:59:59p"},
      {at(23, 59, 59), "11:59:59p", "23:59:59p"}, {DAY + at(10, 0, 0), "10:00:00a", "10:00:00a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h24);
    EXPECT_EQ(face(c.t, false), c.h12);
    EXPECT_EQ(face(c.t, true), c.h24);
  }
}

TEST(ClockPicks, HourDigitsAndColonEntries) {
  // 12:xx on the 12-hour clock: tens 1, units 2; 00:xx on the 24-hour clock: units 0.
  EXPECT_EQ(Layout::hourTensPick(at(12, 10, 0), false), 1);
  EXPECT_EQ(Layout::hourUnitsPick(at(12, 10, 0), false), 2);
  EXPECT_EQ(Layout::hourUnitsPick(at(0, 10, 0), true), 0);
  EXPECT_EQ(Layout::hourUnitsPick(at(0, 10, 0), false), 2);
  // The colon entry is hour units × 6 + minute tens: the last entry at 19:59, the first at 20:00.
  EXPECT_EQ(Layout::colonPick(at(19, 59, 59), true), 59);
  EXPECT_EQ(Layout::colonPick(at(20, 0, 0), true), 0);
  EXPECT_EQ(Layout::colonPick(at(19, 59, 59), false), 7 * 6 + 5);
  // Every entry of a day stays inside the 60 colon glyphs.
  for (double t = 0; t < DAY; t += 10 * MINUTE) {
    for (bool h24 : {false, true}) {
      int pick = Layout::colonPick(t, h24);
      ASSERT_GE(pick, 0);
      ASSERT_LT(pick, 60);
    }
  }
}

TEST(ClockPicks, TimesBefore1970AndNonFiniteTimesStayInRange) {
  // One second before 1970 reads 23:59:59 of the day before, not a negative digit.
  EXPECT_EQ(face(-SECOND, true), "23:59:59p");
  EXPECT_EQ(face(-DAY + at(8, 30, 0), false), "8:30:00a");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double t : {nan, inf, -inf, 1e300, -1e300}) {
    for (bool h24 : {false, true}) {
      int hour = Layout::hourValue(t, h24);
      EXPECT_GE(hour, h24 ? 0 : 1);
      EXPECT_LE(hour, h24 ? 23 : 12);
      EXPECT_GE(Layout::colonPick(t, h24), 0);
      EXPECT_LT(Layout::colonPick(t, h24), 60);
    }
    EXPECT_GE(Layout::secondsUnitsPick(t), 0);
    EXPECT_LT(Layout::secondsUnitsPick(t), 10);
  }
}

}  // namespace
}  // namespace marquo
