/*
 * Pins the layout's constant tables: dot counts from 1 to 5 choose their own row number, others
 * get the 91 of three dots, and clock steps must strictly rise.
 */
#include "engine/text/laid_constants.h"

#include <gtest/gtest.h>

namespace marquo {
namespace {

TEST(LaidConstants, DotRowsAndClockSteps) {
  ASSERT_EQ(K::DOT_ROWS.size(), 5u);
  const int rows[] = {135, 111, 91, 73, 59};
  for (int dots = 1; dots <= 5; ++dots) EXPECT_EQ(K::dotRows(dots), rows[dots - 1]);
  for (int dots : {0, 6, 7, -1}) EXPECT_EQ(K::dotRows(dots), 91);
  ASSERT_EQ(K::CLOCK_STEPS.size(), 5u);
  for (std::size_t i = 1; i < K::CLOCK_STEPS.size(); ++i) {
    EXPECT_LT(K::CLOCK_STEPS[i - 1], K::CLOCK_STEPS[i]);
  }
  EXPECT_NEAR(K::sparkleMean(), 0.8036193847656246, 1e-15);
}

}  // namespace
}  // namespace marquo
