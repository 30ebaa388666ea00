/*
 * Checks calendar arithmetic against fixed moments in milliseconds since 1970, then the user's
 * language settings and the date patterns. A date goes in as year, month and day and comes back as
 * a moment, which is then split into parts, moved by days or minutes, or measured against another
 * moment. The zones were picked for their clock changes, so that days of 23 and 25 hours and
 * midnights that are missing or doubled all occur. The override test relies on scope: the replaced
 * settings hold for as long as the override object lives.
 */
#include "platform/cal/calendar.h"

#include <gtest/gtest.h>

#include "platform/cal/user_settings.h"

namespace marquo::cal {
namespace {

constexpr double HOUR = 3600000;

TEST(Calendar, PartsAndLenientDates) {
  const Calendar utc("UTC");
  const double christmas = *utc.date(2025, 12, 25);
  EXPECT_EQ(christmas, 1766620800000.0);
  // Weekdays count from Sunday as 1, so this Thursday is 5.
  EXPECT_EQ(utc.parts(christmas + 13.5 * HOUR), (Parts{2025, 12, 25, 13, 30, 0, 5}));
  // Months and days past their end carry over: month 13 of 2025 is January 2026, 32 January is 1
  // February, and day 0 of March is the last day of February.
  EXPECT_EQ(utc.date(2025, 13, 1), utc.date(2026, 1, 1));
  EXPECT_EQ(utc.date(2025, 1, 32), utc.date(2025, 2, 1));
  EXPECT_EQ(utc.date(2025, 3, 0), utc.date(2025, 2, 28));
  EXPECT_EQ(utc.parts(*utc.date(1, 1, 1)).year, 1);
  EXPECT_EQ(utc.parts(*utc.date(1, 1, 1)).weekday, 2);  // proleptic Gregorian: a Monday
}

TEST(Calendar, AbsurdNumbersStayWithinTheRange) {
  const Calendar utc("UTC");
  for (const auto& [year, month, day] :
       {std::tuple<std::int64_t, std::int64_t, std::int64_t>{INT64_MAX, INT64_MAX, INT64_MAX},
        {INT64_MIN, INT64_MIN, INT64_MIN},
        {99999999999, 1, 1},
        {2025, 1, 2000000000000}}) {
    const std::optional<double> moment = utc.date(year, month, day);
    ASSERT_TRUE(moment);
    EXPECT_TRUE(utc.daysBetween(*utc.date(2025, 1, 1), *moment));
  }
  // A year past the limit is clamped to it rather than refused.
  EXPECT_EQ(utc.parts(*utc.date(99999999999, 1, 1)).year, Calendar::YEAR_LIMIT);
}

TEST(Calendar, DaysFollowTheZoneAcrossDaylightSaving) {
  const Calendar berlin("Europe/Berlin");
  const double before = *berlin.date(2025, 3, 30);  // clocks go forward at 02:00
  const double after = *berlin.addDays(before, 1);
  // Local midnight to local midnight spans 23 hours here, so adding a day must not add a fixed 24
  // hours.
  EXPECT_EQ(after - before, 23 * HOUR);
  EXPECT_EQ(berlin.daysBetween(before, after), 1);
  EXPECT_EQ(berlin.daysBetween(after, before), -1);
  // One millisecond short of the next midnight is still the same day, so the count is 0.
  EXPECT_EQ(berlin.daysBetween(before, after - 1), 0);
  EXPECT_EQ(berlin.startOfDay(before + 20 * HOUR), before);
  const double autumn = *berlin.date(2025, 10, 26);
  EXPECT_EQ(*berlin.addDays(autumn, 1) - autumn, 25 * HOUR);
  // This day lasts 25 hours, so 24.5 hours after its start the clock reads 23:30 on the same date.
  EXPECT_EQ(berlin.startOfDay(autumn + 24.5 * HOUR), autumn);
  // Minutes are elapsed time and ignore the clock change: 1200 of them are exactly 20 hours.
  EXPECT_EQ(berlin.addMinutes(before, 1200), before + 20 * HOUR);
}

TEST(Calendar, ASkippedMidnightStartsTheDayAtItsFirstMoment) {
  // Sao Paulo moved its clocks from 00:00 to 01:00 on 4 November 2018.
  const Calendar saoPaulo("America/Sao_Paulo");
  const double day = *saoPaulo.date(2018, 11, 4);
  EXPECT_EQ(saoPaulo.parts(day).hour, 1);
  EXPECT_EQ(saoPaulo.startOfDay(day + 5 * HOUR), day);
  const double previous = *saoPaulo.date(2018, 11, 3);
  EXPECT_EQ(saoPaulo.daysBetween(previous, day), 1);
  EXPECT_EQ(*saoPaulo.date(2018, 11, 5) - day, 23 * HOUR);
}

TEST(Calendar, ARepeatedMidnightStartsTheDayAtItsFirstOccurrence) {
  // Havana turned its clocks back from 01:00 to 00:00 on 3 November 2024, so midnight came
  // twice: at 04:00 UTC and again at 05:00 UTC. The day starts at the first.
  const Calendar havana("America/Havana");
  const double first = 1730606400000.0;  // 2024-11-03 04:00 UTC
  EXPECT_EQ(*havana.date(2024, 11, 3), first);
  // 05:30 UTC lies after the second midnight, yet the day's start remains the first one, 1.5 hours
  // earlier.
  EXPECT_EQ(havana.startOfDay(first + 1.5 * HOUR), first);  // 00:30, the second time
  EXPECT_EQ(*havana.date(2024, 11, 4) - first, 25 * HOUR);
}

TEST(Calendar, UnknownZoneIsUtcAndCopiesAreIndependent) {
  const Calendar nowhere("Mars/Olympus");
  EXPECT_EQ(nowhere.date(2025, 1, 1), Calendar("UTC").date(2025, 1, 1));
  Calendar copy = nowhere;
  EXPECT_EQ(copy, nowhere);
  copy = Calendar("Asia/Tokyo");
  // Midnight in Tokyo comes 9 hours before midnight UTC; the assignment to the copy left the first
  // calendar on UTC.
  EXPECT_EQ(*copy.date(2025, 1, 1), *nowhere.date(2025, 1, 1) - 9 * HOUR);
}

TEST(UserSettings, LanguageTagsFromLocaleNames) {
  const std::pair<const char*, std::optional<std::string>> names[] = {
      {"de_DE.UTF-8", "de-DE"}, {"en_GB@euro", "en-GB"}, {"es", "es"},
      {"pt_BR", "pt-BR"},       {"C", std::nullopt},     {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& [name, tag] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(languageTag(name), tag);
  }
}

TEST(UserSettings, OverrideReplacesTheEnvironment) {
  const UserSettings settings{{"ja-JP"}, "ja_JP", "Asia/Tokyo"};
  {
    UserOverride hold(settings);
    EXPECT_EQ(user(), settings);
  }
  EXPECT_EQ(user(), UserSettings::fromEnvironment());
  // This holds where the environment's zone shares UTC's midnight on that date.
  EXPECT_EQ(Calendar(UserSettings::fromEnvironment().zone).date(2025, 1, 1),
            Calendar("UTC").date(2025, 1, 1));
}

TEST(DatePatterns, PreferredHourAndMonthDayOrder) {
  // H is the pattern letter for the 24-hour clock, which German prefers and American English does
  // not.
  EXPECT_NE(bestPattern("j", "de_DE")->find('H'), std::string::npos);
  EXPECT_EQ(bestPattern("j", "en_US")->find('H'), std::string::npos);
  EXPECT_EQ(bestPattern("Md", "en"), "M/d");
  EXPECT_EQ(bestPattern("Md", "de"), "d.M.");
  EXPECT_EQ(bestPattern("Md", "en-GB"), "dd/MM");
}

}  // namespace
}  // namespace marquo::cal
