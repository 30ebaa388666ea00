#include "engine/effects/weather/flash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace marquo {
namespace {

// Flash times of the first slots, worked out by hand from the hash.
constexpr double FLASH_M1 = -20.355928850804048;
constexpr double FLASH_0 = 26.995485132320027;
constexpr double FLASH_1 = 64.68903290423896;
constexpr double FLASH_3 = 150.9359757530092;

TEST(FlashTimetable, FlashTimesOfKnownSlots) {
  EXPECT_NEAR(Weather::flash(-1), FLASH_M1, 1e-9);
  EXPECT_NEAR(Weather::flash(0), FLASH_0, 1e-9);
  EXPECT_NEAR(Weather::flash(1), FLASH_1, 1e-9);
  EXPECT_NEAR(Weather::flash(3), FLASH_3, 1e-9);
}

TEST(FlashTimetable, NextFlashIsTheFirstAtOrAfter) {
  struct Case {
    double after;
    double expected;
  };
  const Case cases[] = {
      {0, FLASH_0},
      {-45, FLASH_M1},
      {FLASH_0, FLASH_0},         // a flash exactly at t counts
      {FLASH_0 + 1e-6, FLASH_1},  // after this slot's flash: the next slot's
      {44.999, FLASH_1},
      {FLASH_1 + 0.001, Weather::flash(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    EXPECT_NEAR(Weather::nextFlash(c.after), c.expected, 1e-9);
  }
  // Inside a slot after its flash, the next one lies 60 to 75 s after the slot's start.
  double next = Weather::nextFlash(FLASH_0 + 0.5);
  EXPECT_GE(next, 60);
  EXPECT_LT(next, 75);
}

TEST(FlashTimetable, NextFlashEndsForTimesBeyondWholeSlotNumbers) {
  // Past 2^53 slots a step of one slot no longer changes the slot number; the walk still ends.
  for (double after = 1e17; after < 1e300; after *= 1.37) {
    SCOPED_TRACE(after);
    EXPECT_NEAR(Weather::nextFlash(after) / after, 1, 1e-12);
    EXPECT_NEAR(Weather::nextFlash(-after) / -after, 1, 1e-12);
  }
}

TEST(FlashTimetable, EverySlotFlashesOnceBetweenFifteenAndThirtySeconds) {
  for (int k = -50; k <= 200; ++k) {
    double into = Weather::flash(k) - 45.0 * k;
    ASSERT_GE(into, 15) << k;
    ASSERT_LT(into, 30) << k;
  }
  // No flash is skipped: walking with nextFlash visits every slot in turn.
  double t = -100;
  for (int k = -2; k <= 60; ++k) {
    t = Weather::nextFlash(t);
    ASSERT_NEAR(t, Weather::flash(k), 1e-9) << k;
    t += 1e-3;
  }
}

TEST(FlashTimetable, StrikeAtCoversTheFirstSixTenthsOfASecond) {
  auto at = Weather::strikeAt(FLASH_0);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->k, 0);
  EXPECT_EQ(at->s, 0);

  at = Weather::strikeAt(FLASH_1 + 0.3);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->k, 1);
  EXPECT_NEAR(at->s, 0.3, 1e-9);

  at = Weather::strikeAt(FLASH_M1 + 0.1);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->k, -1);

  EXPECT_FALSE(Weather::strikeAt(FLASH_0 + 0.6));
  EXPECT_FALSE(Weather::strikeAt(FLASH_0 - 0.001));
  EXPECT_FALSE(Weather::strikeAt(0));
}

}  // namespace
}  // namespace marquo
