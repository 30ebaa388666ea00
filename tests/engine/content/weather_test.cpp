/*
 * Checks that raw numbers and feed names turn into weather kinds, that a plan fades from an old
 * kind to a new one around its change time, and that a temperature reading eases between two
 * levels. The tests pass each time in as a plain number, so no result depends on a real clock. A
 * plan's shares are indexed by raw kind, and later changes to its fields show in its key.
 */
#include "engine/content/weather.h"

#include <gtest/gtest.h>

#include <limits>

namespace marquo {
namespace {

TEST(WeatherKind, RawValuesAndFeedNames) {
  EXPECT_EQ(Weather::fromRaw(4), WeatherKind::snow);
  EXPECT_FALSE(Weather::fromRaw(5));
  EXPECT_FALSE(Weather::fromRaw(-1));
  const std::pair<const char*, std::optional<WeatherKind>> names[] = {
      {"fair", WeatherKind::partly},
      {"partlycloudy", WeatherKind::partly},
      {"rain", WeatherKind::rain},
      {"clear", WeatherKind::clear},
      {"Rain", std::nullopt},
      {"rainy", std::nullopt},
      {"", std::nullopt},
  };
  // Names match whole and by case, so "Rain" and "rainy" find nothing.
  for (const auto& [name, kind] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Weather::fromName(name), kind);
  }
}

TEST(WeatherPlan, CrossFadesOverTenSeconds) {
  const WeatherPlan plan(WeatherKind::snow, WeatherKind::clear, 100);
  // Snow's share is (t - 100) / 10 held to 0 … 1: t = 105 gives 0.5 each.
  const std::pair<double, double> fades[] = {{50, 0}, {100, 0}, {105, 0.5}, {110, 1}, {500, 1}};
  for (const auto& [t, snow] : fades) {
    SCOPED_TRACE(t);
    const auto w = plan.weights(t);
    EXPECT_DOUBLE_EQ(w[4], snow);
    EXPECT_DOUBLE_EQ(w[0], 1 - snow);
    double sum = 0;
    for (const double share : w) sum += share;
    EXPECT_DOUBLE_EQ(sum, 1);
  }
  const WeatherPlan steady(WeatherKind::rain, WeatherKind::rain, 100);
  for (const double t : {0.0, 103.0, 1000.0})
    EXPECT_EQ(steady.weights(t), (std::array<double, 8>{0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST(WeatherPlan, ANaNChangeTimeOrClockStillGivesSharesOfOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::array<double, 8> snow{0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(WeatherPlan(WeatherKind::snow, WeatherKind::rain, nan).weights(3), snow);
  EXPECT_EQ(WeatherPlan(WeatherKind::snow, WeatherKind::rain, 0).weights(nan), snow);
}

TEST(WeatherPlan, KeyAndSettledTime) {
  EXPECT_EQ(WeatherPlan(WeatherKind::clear, std::nullopt, 0).key(), "clear|clear|0.0|true|false");
  WeatherPlan plan(WeatherKind::rain, WeatherKind::clear, 12.5);
  EXPECT_EQ(plan.key(), "rain|clear|12.5|true|false");
  plan.cap = true;
  plan.since = -1000000;
  EXPECT_EQ(plan.key(), "rain|clear|-1000000.0|true|true");
  // The difference is 5 + 1000000 = 1000005, but the result stops at 1000000.
  EXPECT_EQ(plan.settled(5), 1000000);
  const WeatherPlan snow(WeatherKind::snow, WeatherKind::rain, 100);
  EXPECT_EQ(snow.settled(90), 0);
  EXPECT_EQ(snow.settled(130), 30);
}

TEST(TempReading, EasesInAndOut) {
  TempReading reading(20);
  reading.from = 10;
  // Over eight seconds the first half follows 4u³: t = 2 is u = 0.25, giving 0.0625 of the 10
  // degrees. The second half mirrors it.
  const std::pair<double, double> levels[] = {{-5, 10},    {0, 10}, {2, 10.625}, {4, 15},
                                              {6, 19.375}, {8, 20}, {30, 20}};
  for (const auto& [t, level] : levels) {
    SCOPED_TRACE(t);
    EXPECT_DOUBLE_EQ(reading.level(t), level);
  }
  reading.dur = 0;
  EXPECT_DOUBLE_EQ(reading.level(-0.001), 10);
  EXPECT_DOUBLE_EQ(reading.level(0.01), 20);
  EXPECT_DOUBLE_EQ(TempReading(-3).level(100), -3);
  TempReading other = reading;
  other.fahrenheit = true;
  EXPECT_NE(other, reading);
}

}  // namespace
}  // namespace marquo
