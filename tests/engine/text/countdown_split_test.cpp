/*
 * Checks how a span between two times becomes day, hour, minute and second fields, and how
 * trailing spaces of a text are made to hold their width. Fields are compared as whole maps, so a
 * missing or extra key fails too.
 */
#include "engine/text/countdown_split.h"

#include <gtest/gtest.h>

#include <limits>

namespace marquo {
namespace {

using Fields = std::map<std::string, std::int64_t>;

// The order of the two times does not matter, and part seconds are dropped: 90061000 ms is
// 25:01:01, giving d 1 and h 1 beside the running total hh 25.
TEST(CountdownSplit, BreaksTheTimeLeftIntoFields) {
  struct Case {
    double a, b;
    Fields fields;
  } cases[] = {
      {0, 90061000, {{"d", 1}, {"h", 1}, {"hh", 25}, {"m", 1}, {"s", 1}}},
      {90061000, 0, {{"d", 1}, {"h", 1}, {"hh", 25}, {"m", 1}, {"s", 1}}},
      {0, 999, {{"d", 0}, {"h", 0}, {"hh", 0}, {"m", 0}, {"s", 0}}},
      {0, 360000000 + 59999, {{"d", 4}, {"h", 4}, {"hh", 100}, {"m", 0}, {"s", 59}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.b);
    EXPECT_EQ(Layout::split(c.a, c.b), c.fields);
  }
}

TEST(CountdownSplit, NonFiniteOrHugeTargetsGiveExactFields) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Fields zero{{"d", 0}, {"h", 0}, {"hh", 0}, {"m", 0}, {"s", 0}};
  EXPECT_EQ(Layout::split(0, nan), zero);
  EXPECT_EQ(Layout::split(inf, 0), zero);
  Fields huge = Layout::split(0, 1e300);
  EXPECT_EQ(huge.size(), 5u);
  EXPECT_GE(huge["d"], 0);
  // Integer division ties the two hour counts together even at the clamped extreme.
  EXPECT_EQ(huge["hh"] / 24, huge["d"]);
  EXPECT_GE(huge["h"], 0);
  EXPECT_LT(huge["h"], 24);
}

TEST(CountdownSplit, KeepReplacesOnlyTrailingSpaces) {
  EXPECT_EQ(Layout::keep("d  "), "d\u00A0\u00A0");
  EXPECT_EQ(Layout::keep("d"), "d");
  EXPECT_EQ(Layout::keep(" a b"), " a b");
  EXPECT_EQ(Layout::keep("   "), "\u00A0\u00A0\u00A0");
  EXPECT_EQ(Layout::keep(""), "");
}

}  // namespace
}  // namespace marquo
