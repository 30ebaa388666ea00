/*
 * Checks the table that tells which of the 8 images belongs to which position of the sun. For a
 * latitude and a declination, changes() gives the hour angles at which one image gives way to the
 * next, position() turns an hour angle into altitude and azimuth, and table() puts rows shortly
 * before and after each change, for every declination. Angles are in degrees, with hour angle 0 at
 * noon, mornings negative in position(), and azimuth counted from north through east.
 */
#include "installer/wallpaper/solar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace marquo::installer {
namespace {

using Solar::Change;
using Solar::Entry;
using Solar::Side;

void expectChanges(const std::vector<Change>& got, const std::vector<Change>& expected) {
  // The sizes come first because the loop indexes both lists. A failure here leaves only this
  // helper; the calling test goes on.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE("change " + std::to_string(k));
    EXPECT_NEAR(got[k].h, expected[k].h, 0.005);
    EXPECT_EQ(got[k].near, expected[k].near);
    EXPECT_EQ(got[k].far, expected[k].far);
  }
}

void expectRow(const Entry& row, const Entry& expected) {
  EXPECT_EQ(row.i, expected.i);
  EXPECT_NEAR(row.alt, expected.alt, 1e-9);
  EXPECT_NEAR(row.az, expected.az, 1e-9);
}

TEST(SolarChanges, AtLatitude37OnTheEquinoxTheyFallAtTheWorkedHourAngles) {
  // The second change lies 7.5°, half an hour, before sunset at 91.04°, and the first at half the
  // second: 83.54 / 2 = 41.77. near is the image on the noon side, far the one on the midnight
  // side.
  expectChanges(Solar::changes(37, 0, Side::Evening),
                {{41.77, 2, 3}, {83.54, 3, 4}, {91.04, 4, 5}, {95.64, 5, 6}, {101.30, 6, 7}});
  expectChanges(Solar::changes(37, 0, Side::Morning), {{41.77, 2, 1}, {83.54, 1, 0}, {101.30, 0, 7}});
}

TEST(SolarChanges, APolarDayHasNoneAndAShortDayStartsGoldenHalfAnHourBeforeSunset) {
  // At midnight the sun stands at 66 + 23.44 - 90 = -0.56°, not low enough to count as set.
  EXPECT_TRUE(Solar::changes(66, 23.44, Side::Evening).empty());
  EXPECT_TRUE(Solar::changes(66, 23.44, Side::Morning).empty());

  const auto evening = Solar::changes(66, -23.44, Side::Evening);
  ASSERT_GE(evening.size(), 3u);
  // Counted back from sunset: 20.77 - 7.5 = 13.27, and half of that is 6.64.
  EXPECT_NEAR(evening[0].h, 6.64, 0.005);
  EXPECT_NEAR(evening[1].h, 13.27, 0.005);
  EXPECT_NEAR(evening[2].h, 20.77, 0.005);
  EXPECT_EQ(evening[2].near, Solar::golden);
}

TEST(SolarChanges, APolarNightKeepsOnlyTheTwilightThatExists) {
  // From 70° north on, the midwinter sun never rises: what remains are twilight changes, never
  // one of the sunlit images.
  for (const double lat : {70.0, 75.0, 80.0}) {
    SCOPED_TRACE(lat);
    // The noon sun stands at 90 - lat - 23.44, so at -3.44°, -8.44° and -13.44°. The further
    // north, the fewer changes are left; an empty list passes too.
    for (const Change& change : Solar::changes(lat, -23.44, Side::Evening)) {
      EXPECT_GE(change.near, Solar::dusk);
    }
    EXPECT_FALSE(Solar::hourAngle(lat, -23.44, Solar::horizon).has_value());
  }
}

TEST(SolarPosition, NoonIsDueSouthAndTheEquinoxSunsetDueWest) {
  const auto noon = Solar::position(37, 0, 0);
  EXPECT_NEAR(noon.alt, 53, 1e-9);
  EXPECT_NEAR(noon.az, 180, 1e-9);
  const auto evening = Solar::position(37, 0, 90);
  EXPECT_NEAR(evening.alt, 0, 1e-9);
  EXPECT_NEAR(evening.az, 270, 1e-9);
  const auto morning = Solar::position(37, 0, -90);
  EXPECT_NEAR(morning.az, 90, 1e-9);
}

TEST(SolarDeclinations, RunFromWinterThroughTheEquinoxToSummer) {
  const auto& values = Solar::declinations();
  EXPECT_DOUBLE_EQ(values.front(), -23.44);
  // Index 12 is the middle of 25 values, the count behind the 401 rows of the table below.
  EXPECT_NEAR(values[12], 0, 1e-12);
  EXPECT_DOUBLE_EQ(values.back(), 23.44);
}

TEST(SolarTable, OneLatitudeGives401RowsWithTheWorkedRowsOfTheEquinox) {
  const auto rows = Solar::table(37);
  // One row for deep night and 25 days of 16 rows: 5 evening and 3 morning changes, each with a
  // row on either side.
  ASSERT_EQ(rows.size(), 401u);
  expectRow(rows[0], {7, -90, 0});
  // The equinox is the 13th day of 16 rows: its first evening change at 41.77° is met 3° before
  // and after (δ = min(0.45 · 41.77, 3)); its last morning change at 101.30° likewise, mirrored
  // into the morning.
  const std::size_t day = 1 + 12 * 16;
  // 41.77 - 3 = 38.77° of hour angle gives an altitude of 38.51°, still with image 2.
  expectRow(rows[day], {2, 38.51, 233.16});
  expectRow(rows[day + 1], {3, 34.54, 238.76});
  expectRow(rows[day + 14], {0, -6.62, 84.99});
  expectRow(rows[day + 15], {7, -11.37, 81.28});
}

TEST(SolarTable, RowsAreInHundredthsWithMorningsEastAndEveningsWest) {
  const auto rows = Solar::table(37);
  for (std::size_t index = 1; index < rows.size(); ++index) {
    SCOPED_TRACE(index);
    const Entry& row = rows[index];
    EXPECT_NEAR(row.alt * 100, std::round(row.alt * 100), 1e-6);
    EXPECT_NEAR(row.az * 100, std::round(row.az * 100), 1e-6);
    // Row 0 is the shared night row, hence index - 1. In each block of 16 the first 10 rows are
    // the evening's, which holds only because at 37° no day lacks a change.
    const bool evening = (index - 1) % 16 < 10;
    if (evening) {
      EXPECT_GT(row.az, 180);
    } else {
      EXPECT_LT(row.az, 180);
    }
    EXPECT_GE(row.az, 0);
    EXPECT_LT(row.az, 360);
  }
}

TEST(SolarTable, WithoutALatitudeBothAssumedOnesFollowInOrder) {
  const auto both = Solar::table(std::nullopt);
  const auto north = Solar::table(37);
  const auto south = Solar::table(-37);
  // 1 + 2 · 400: the night row appears once, not once per latitude.
  ASSERT_EQ(both.size(), 801u);
  expectRow(both[0], {7, -90, 0});
  EXPECT_EQ(std::vector<Entry>(both.begin() + 1, both.begin() + 401),
            std::vector<Entry>(north.begin() + 1, north.end()));
  EXPECT_EQ(std::vector<Entry>(both.begin() + 401, both.end()),
            std::vector<Entry>(south.begin() + 1, south.end()));
  EXPECT_EQ(Solar::table(std::nan("")), both) << "a latitude that is no number is none";
}

TEST(SolarTable, PolarLatitudesAreClampedTo66) {
  EXPECT_EQ(Solar::table(80), Solar::table(66));
  EXPECT_EQ(Solar::table(-90), Solar::table(-66));
  EXPECT_LT(Solar::table(66).size(), 401u) << "midsummer at 66° has no sunset and adds no rows";
}

}  // namespace
}  // namespace marquo::installer
