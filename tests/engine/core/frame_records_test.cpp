/*
 * Pins the defaults of SignPlace, Look and FrameState and checks that their equality notices a
 * change in a single field.
 */
#include "engine/core/frame_records.h"

#include <gtest/gtest.h>

namespace marquo {
namespace {

TEST(FrameRecords, PlaceOutsideAChangeStandsStill) {
  SignPlace place;
  EXPECT_EQ(place.was, place.now);
  EXPECT_EQ(place.alpha, 1);
  EXPECT_EQ(place.mix, 1);
  SignPlace moving{.now = 1, .was = 0, .alpha = 0.5, .mix = 0.25};
  EXPECT_NE(moving, place);
  EXPECT_EQ(moving, (SignPlace{1, 0, 0.5, 0.25}));
}

TEST(FrameRecords, LooksCompareFieldByField) {
  Look a;
  Look b = a;
  EXPECT_EQ(a, b);
  b.battery = BatteryReading{0.5, true};
  EXPECT_NE(a, b);
  // Starting again from a leaves the temperature as the only difference, so the battery reading
  // set before cannot account for the inequality.
  b = a;
  b.temp = TempReading(21);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace marquo

namespace marquo {
namespace {

TEST(FrameRecords, FrameWithoutBlockHasNoLook) {
  FrameState frame;
  EXPECT_FALSE(frame.block.has_value());
  EXPECT_FALSE(frame.look.has_value());
  EXPECT_EQ(frame.night, 1);
  EXPECT_EQ(frame.place, SignPlace{});
}

}  // namespace
}  // namespace marquo
