/*
 * Checks the sun, moon, twilight and night-share calculations against almanac values, known moon
 * phases and hand-picked edge moments. A calendar date becomes a day count, then either local noon
 * for `Sky::day`, which takes the zone's offset separately, or a true instant for `nightShare` and
 * `twilight`, which are given no offset. `SkyDay` times are seconds after local midnight, while
 * `sunTimes` and the almanac use minutes, so comparisons convert between them. The later tests
 * cover reading the zone table and turning a day's times into four sky weights.
 */
#include "engine/effects/sky/solar.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/effects/sky/solar_phases.h"
#include "tests/engine/text/bundled_resources.h"

namespace marquo {
namespace {

using namespace std::chrono;

// `sys_days` counts whole days from 1970-01-01, so 20 March 2024 gives 19802. The double lets
// later millisecond arithmetic run without integer overflow.
double dayNumber(year_month_day date) {
  return static_cast<double>(sys_days(date).time_since_epoch().count());
}

// Local noon of a calendar day, in local wall-clock milliseconds.
double localNoonMs(year_month_day date) {
  return dayNumber(date) * 86400000 + 43200000;
}

// Published rise, set and noon (minutes after local midnight) for the principal city of each
// zone, from a high-precision ephemeris with the upper limb at 34' of refraction.
struct Almanac {
  const char* zone;
  year_month_day date;
  // Handed to `Sky::day` as it stands, so it must already include daylight saving: New York is
  // -240 in June but -300 in December.
  double off;  // minutes east of GMT on that day
  double rise, set, noon;
};

const Almanac ALMANAC[] = {
    {"America/New_York", 2024y / June / 20, -240, 324.94, 1230.61, 777.78},
    {"America/New_York", 2024y / December / 21, -300, 436.79, 992.05, 714.42},
    {"Australia/Sydney", 2024y / December / 21, 660, 340.81, 1205.62, 773.22},
    {"Australia/Sydney", 2024y / June / 21, 600, 420.06, 1013.87, 716.96},
    {"Europe/London", 2024y / March / 20, 0, 362.29, 1094.33, 727.81},
    {"Asia/Seoul", 2025y / January / 15, 540, 465.82, 1057.45, 761.50},
    // The sun sets after midnight: the set lies past 1440 minutes, not wrapped to the morning.
    {"Atlantic/Reykjavik", 2024y / June / 21, 0, 174.96, 1443.59, 809.33},
    {"America/Argentina/Buenos_Aires", 2024y / September / 10, -180, 419.51, 1122.10, 770.55},
    {"Asia/Calcutta", 2024y / November / 1, 330, 341.03, 1018.90, 680.10},  // an old name, linked
    {"Africa/Nairobi", 2024y / July / 1, 180, 395.24, 1118.16, 756.70},
};

TEST(SkySunTimes, MatchesTheAlmanacWithinAMinute) {
  // Without zones, the lookups below would find no coordinates and yield the fixed day, which
  // would look like bad astronomy rather than a missing table.
  ASSERT_FALSE(builtResources().zones().empty());
  for (const Almanac& a : ALMANAC) {
    SCOPED_TRACE(std::string(a.zone) + " " + std::to_string(dayNumber(a.date)));
    const SkyDay day = Sky::day(localNoonMs(a.date), a.off, a.zone, builtResources().zones());
    EXPECT_EQ(day.polar, 0);
    // Seconds become minutes here, so the tolerance of 1.0 is a whole minute: New York's June
    // sunrise of 324.94 may lie anywhere from 323.94 to 325.94.
    EXPECT_NEAR(day.rise / 60, a.rise, 1.0);
    EXPECT_NEAR(day.set / 60, a.set, 1.0);
    EXPECT_NEAR(day.noon / 60, a.noon, 1.0);
  }
}

TEST(SkySunTimes, PolarDayAndNight) {
  struct Case {
    double lat, lon, off;
    year_month_day date;
    // +1 when the sun stays up all day, -1 when it stays down; ordinary days carry 0.
    int polar;
  };
  const Case cases[] = {
      {78.2232, 15.6267, 120, 2024y / June / 21, +1},      // Svalbard in summer
      {78.2232, 15.6267, 60, 2024y / December / 21, -1},   // Svalbard in winter
      {-77.85, 166.6667, 720, 2024y / June / 21, -1},      // McMurdo in the southern winter
      {-77.85, 166.6667, 780, 2024y / December / 21, +1},  // and summer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lat);
    // Coordinates go in directly, so this part does not depend on the zone table. The results are
    // in minutes.
    const Sky::SunTimes times = Sky::sunTimes(dayNumber(c.date), c.off, c.lat, c.lon);
    EXPECT_EQ(times.polar, c.polar);
    if (c.polar < 0) {
      // A polar night has no daylight, so rise and set both collapse onto noon and the day's
      // length is zero.
      EXPECT_EQ(times.rise, times.noon);
      EXPECT_EQ(times.set, times.noon);
    } else {
      // A polar day runs twelve hours either side of noon. With noon at 800, rise is 80 and set is
      // 1520, so set may pass 1440 and rise may be negative.
      EXPECT_EQ(times.rise, times.noon - 720);
      EXPECT_EQ(times.set, times.noon + 720);
    }
    EXPECT_GE(times.noon, 0);
    EXPECT_LT(times.noon, 1440);
  }
  // The same rule seen through `Sky::day`, now in seconds: 720 minutes become 43200.
  const SkyDay summer =
      Sky::day(localNoonMs(2024y / June / 21), 120, "Arctic/Longyearbyen", builtResources().zones());
  EXPECT_EQ(summer.polar, 1);
  EXPECT_DOUBLE_EQ(summer.rise, summer.noon - 43200);
  EXPECT_DOUBLE_EQ(summer.set, summer.noon + 43200);
}

TEST(SkyDay, ZoneWithoutCoordinatesGivesTheFixedDay) {
  // A zone without coordinates, an unknown name and no zone at all must behave alike.
  for (const std::optional<std::string_view> zone :
       {std::optional<std::string_view>{"Etc/UTC"}, std::optional<std::string_view>{"Nowhere/Atlantis"},
        std::optional<std::string_view>{}}) {
    for (const year_month_day date : {2024y / January / 18, 2024y / January / 30}) {
      const SkyDay day = Sky::day(localNoonMs(date), 0, zone, builtResources().zones());
      // Sunrise at 06:00 and sunset at 18:00, compared exactly because these are constants rather
      // than computed times. The moon still follows the date.
      EXPECT_EQ(day.rise, 21600);
      EXPECT_EQ(day.set, 64800);
      EXPECT_EQ(day.noon, 43200);
      EXPECT_EQ(day.polar, 0);
      // Waxing a week after the new moon of 11 January, waning after the full moon of the 25th.
      EXPECT_EQ(day.right, date == 2024y / January / 18);
    }
  }
}

TEST(SkyDay, MoonPhasesOnKnownDays) {
  struct Case {
    year_month_day date;
    bool full;
  };
  const Case cases[] = {
      {2024y / January / 11, false}, {2024y / April / 8, false}, {2025y / June / 25, false},
      {2024y / January / 25, true},  {2024y / April / 23, true}, {2025y / June / 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dayNumber(c.date));
    const SkyDay day = Sky::day(localNoonMs(c.date), 0, "Europe/London", builtResources().zones());
    if (c.full) {
      // Local noon is rarely the exact moment of full moon, so the lit share is only required to
      // be near 1.
      EXPECT_GT(day.moon, 0.97);
    } else {
      EXPECT_EQ(day.moon, 0.0);  // below 0.02 is stored as exactly 0
    }
  }
  // A first quarter: half lit, lit limb on the right in the north and on the left in the south.
  const double quarter = localNoonMs(2024y / January / 18);
  const SkyDay north = Sky::day(quarter, 0, "Europe/London", builtResources().zones());
  const SkyDay south = Sky::day(quarter, 660, "Australia/Sydney", builtResources().zones());
  // The tolerance is wide because the quarter need not fall at noon, and the lit share changes
  // noticeably within a day.
  EXPECT_NEAR(north.moon, 0.5, 0.12);
  EXPECT_TRUE(north.right);
  EXPECT_FALSE(south.right);
}

// The true moment (ms since 1970) that lies `seconds` after local midnight of a day in a zone
// of fixed offset `offMin`.
double momentMs(year_month_day date, double offMin, double seconds) {
  // Subtracting the offset turns local time into GMT: midnight in Seoul, at +540, is 15:00 GMT on
  // the previous day.
  return dayNumber(date) * 86400000 - offMin * 60000 + seconds * 1000;
}

TEST(SkyNightShare, StepsTenMinutesFromTheHorizons) {
  // Seoul keeps +09:00 all year; London is on GMT until the end of March.
  struct Zone {
    const char* name;
    double offMin;
  };
  for (const Zone zone : {Zone{"Asia/Seoul", 540}, Zone{"Europe/London", 0}}) {
    SCOPED_TRACE(zone.name);
    const year_month_day date = 2024y / March / 20;
    const SkyDay d = Sky::day(localNoonMs(date), zone.offMin, zone.name, builtResources().zones());
    // Takes seconds after local midnight, so the probes can be written relative to the computed
    // rise and set.
    const auto share = [&](double seconds) {
      return Sky::nightShare(momentMs(date, zone.offMin, seconds), zone.name, builtResources().zones());
    };
    // The step is centred 600 seconds beyond the horizon time and is complete within seven seconds
    // either side: 593 is exactly day, 607 exactly night.
    EXPECT_NEAR(share(d.set + 600), 0.5, 1e-6);
    EXPECT_EQ(share(d.set + 593), 0.0);
    EXPECT_EQ(share(d.set + 607), 1.0);
    EXPECT_NEAR(share(d.rise - 600), 0.5, 1e-6);
    EXPECT_EQ(share(d.rise - 593), 0.0);
    EXPECT_EQ(share(d.noon), 0.0);
    EXPECT_EQ(share(60), 1.0);
    // The free function must agree with the member at the midpoint, where a small shift in the
    // step would show most.
    EXPECT_NEAR(skyNightShare(momentMs(date, zone.offMin, d.set + 600), zone.name, builtResources().zones()),
                0.5, 1e-6);
  }
}

TEST(SkyTwilight, MorningAroundSunriseAndDuskAroundSunset) {
  const year_month_day date = 2024y / March / 20;
  const SkyDay d = Sky::day(localNoonMs(date), 540, "Asia/Seoul", builtResources().zones());
  struct Case {
    double seconds;
    std::optional<std::string_view> name;
  };
  // Probes one second apart pin half-open windows: morning runs from 600 seconds before sunrise up
  // to, but excluding, 1800 after; dusk from 1500 before sunset up to, but excluding, 900 after.
  const Case cases[] = {
      {d.rise - 601, std::nullopt},  {d.rise - 600, "morning"}, {d.rise + 1799, "morning"},
      {d.rise + 1800, std::nullopt}, {d.noon, std::nullopt},    {d.set - 1501, std::nullopt},
      {d.set - 1500, "dusk"},        {d.set + 899, "dusk"},     {d.set + 900, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(Sky::twilight(momentMs(date, 540, c.seconds), "Asia/Seoul", builtResources().zones()), c.name);
  }
}

TEST(SkyNightShare, PolarDaysAndNightsHoldAllDay) {
  for (const double seconds : {0.0, 12 * 3600.0, 23 * 3600.0}) {
    SCOPED_TRACE(seconds);
    // Svalbard: +01:00 in winter, +02:00 in summer.
    const double winter = momentMs(2024y / December / 21, 60, seconds);
    const double summer = momentMs(2024y / June / 21, 120, seconds);
    EXPECT_EQ(Sky::nightShare(winter, "Arctic/Longyearbyen", builtResources().zones()), 1.0);
    // Rise and set coincide at noon in a polar night, so the 12:00 probe lies close to both.
    // Windows applied without regard to the polar flag would report a twilight there.
    EXPECT_EQ(Sky::twilight(winter, "Arctic/Longyearbyen", builtResources().zones()), std::nullopt);
    EXPECT_EQ(Sky::nightShare(summer, "Arctic/Longyearbyen", builtResources().zones()), 0.0);
    EXPECT_EQ(Sky::twilight(summer, "Arctic/Longyearbyen", builtResources().zones()), std::nullopt);
  }
  // A zone without coordinates: the fixed day, sunset at 18:00 GMT.
  EXPECT_DOUBLE_EQ(
      Sky::nightShare(momentMs(2024y / June / 21, 0, 64800 + 600), "Etc/UTC", builtResources().zones()), 0.5);
}

class SkyZonesFile : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) {
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "zones.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // caller reads it. Each call replaces the previous contents.
    std::ofstream(file) << text;
    return file;
  }
};

TEST_F(SkyZonesFile, OneBadMemberEmptiesTheWholeTable) {
  EXPECT_EQ(Sky::readZones(write(R"({"A/B":[1.5,2,9],"C/D":[-3,4]})")).at("A/B"),
            (std::vector<double>{1.5, 2, 9}));
  // A string, a non-array member, a boolean, a top-level array and truncated text. The valid "A/B"
  // entry must not survive beside a bad one.
  for (const char* bad : {R"({"A/B":[1,2],"C/D":[1,"x"]})", R"({"A/B":[1,2],"C/D":7})",
                          R"({"A/B":[1,2],"C/D":[true,1]})", R"([[1,2]])", R"({"A/B":[1,2])"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(Sky::readZones(write(bad)).empty());
  }
  // An absent file gives an empty table too, not an exception.
  EXPECT_TRUE(Sky::readZones(std::filesystem::path(::testing::TempDir()) / "absent.json").empty());
}

TEST(SkyZones, HoldsZonesAndTheirOldNames) {
  const Sky::ZoneTable& zones = builtResources().zones();
  for (const char* name : {"Europe/Berlin", "Asia/Seoul", "Asia/Kolkata", "Asia/Calcutta", "US/Eastern",
                           "Europe/Kiev", "America/Buenos_Aires", "Pacific/Auckland"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(zones.count(name), 1u);
    const std::vector<double>& at = zones.at(name);
    // Latitude and longitude are read by index below, so a shorter entry must stop the test first.
    ASSERT_GE(at.size(), 2u);
    EXPECT_LE(std::abs(at[0]), 90);
    EXPECT_LE(std::abs(at[1]), 180);
  }
  EXPECT_EQ(zones.at("US/Eastern"), zones.at("America/New_York"));
  // Pins the order: latitude first, then longitude, with north and east positive.
  EXPECT_NEAR(zones.at("Asia/Seoul")[0], 37.55, 0.01);
  EXPECT_NEAR(zones.at("Asia/Seoul")[1], 126.97, 0.01);
}

TEST(SkyPhases, WeightsAroundTheHorizons) {
  const double rise = 6 * 3600, set = 18 * 3600, noon = 12 * 3600;
  // The order is rise, set, noon, polar flag, not the order of the clock.
  const std::array<double, 4> day{rise, set, noon, 0};
  struct Case {
    double t;
    std::array<double, 4> weights;
  };
  const Case cases[] = {
      {noon, {1, 0, 0, 0}},
      {set + 6 * 60, {0.599407, 1, 0, 0.150046}},  // the dusk peak
      {set - 20 * 60, {1, 0.553481, 0, 0}},
      {set + 55 * 60, {0, 0.0, 1, 1}},
      {rise - 55 * 60, {0, 0.0, 1, 1}},  // mirrored before sunrise
      {0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const std::array<double, 4> w = Effects::skyAt(day, c.t);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(w[i], c.weights[i], 0.002) << i;
  }
  // With the polar flag set, the zero rise and set are ignored: midnight in a polar day has the
  // weights of noon, and noon in a polar night those of midnight.
  EXPECT_EQ(Effects::skyAt(std::array<double, 4>{0, 0, noon, 1}, 0), (std::array<double, 4>{1, 0, 0, 0}));
  EXPECT_EQ(Effects::skyAt(std::array<double, 4>{noon, noon, noon, -1}, noon),
            (std::array<double, 4>{0, 0, 1, 1}));
}

}  // namespace
}  // namespace marquo
