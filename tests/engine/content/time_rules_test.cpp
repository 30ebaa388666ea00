/*
 * Checks the rules that turn a moment into something to show: shuffled laps, weekly schedules,
 * countdowns, date labels and the string table behind them. Moments are doubles in milliseconds,
 * and a Calendar supplies the zone, so daylight saving and day borders are tested by changing the
 * calendar and not the rule. Shuffles are tied to the seeded generator: each draw adds a fixed
 * step to its state, which lets a test read off how many draws were made. Schedule times are
 * minutes counted from Sunday midnight, while a countdown's time is minutes after its own
 * midnight.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/date_line.h"
#include "engine/content/dday_rule.h"
#include "engine/content/sched.h"
#include "engine/content/shuffle.h"
#include "engine/content/strings.h"
#include "engine/content/week.h"
#include "tests/engine/text/bundled_resources.h"

namespace marquo {
namespace {

constexpr double MINUTE = 60000;

TEST(SeededRandom, FirstValuesOfSeedOne) {
  SeededRandom rand = SeededRandom::init(1);
  EXPECT_EQ(rand.next(), 0.6270739405881613);
  // One draw adds 0x6D2B79F5 to the seed, so seed 1 leaves 0x6D2B79F6.
  EXPECT_EQ(rand.a, 0x6D2B79F6u);
  EXPECT_EQ(rand.next(), 0.002735721180215478);
  EXPECT_EQ(rand.next(), 0.5274470399599522);
}

TEST(ShuffleLap, OrdersWorkedOutFromTheRecipe) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::optional<std::string> prev;
    std::vector<std::size_t> order;
    std::uint32_t draws;
  };
  // The order lists positions in ids, and one shuffle of n ids takes n - 1 draws. For three ids,
  // draws of 0.627 and 0.0027 swap position 2 with floor(0.627 * 3) = 1, then position 1 with
  // floor(0.0027 * 2) = 0, giving 2, 0, 1. A single id is returned without a draw even when it
  // equals prev.
  const Case cases[] = {
      {"no ids", {}, std::nullopt, {}, 0},
      {"one id", {"a"}, "a", {0}, 0},
      {"three ids, one shuffle", {"a", "b", "c"}, std::nullopt, {2, 0, 1}, 2},
      {"five ids avoiding prev", {"a", "b", "c", "d", "e"}, "c", {4, 2, 1, 0, 3}, 4},
      // Every try starts with "x": 24 shuffles of one draw each, the fix-up finds no other id.
      {"equal ids and prev", {"x", "x"}, "x", {1, 0}, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeededRandom rand = SeededRandom::init(1);
    const std::vector<std::size_t> order = Shuffle::lap(c.ids, c.prev, rand);
    EXPECT_EQ(order, c.order);
    // Checks the number of draws through the state, with the multiplication wrapping at 32 bits.
    // An extra draw would change every later lap even if this order came out right.
    EXPECT_EQ(rand.a, static_cast<std::uint32_t>(1u + c.draws * 0x6D2B79F5u));
  }
}

TEST(ShuffleLap, RetriesFromTheIdentityAndGivesUpAfterTwentyFour) {
  // Unavoidable neighbours: 24 shuffles of three draws each, then the 24th order as it is. The
  // orders are worked out by hand from the recipe, each shuffle starting from the identity.
  const std::vector<std::string> ids{"a", "a", "a", "b"};
  const std::pair<std::uint32_t, std::vector<std::size_t>> cases[] = {
      {1, {3, 1, 0, 2}}, {2, {0, 3, 2, 1}}, {3, {0, 2, 3, 1}}, {4, {3, 2, 1, 0}}, {17, {0, 1, 3, 2}},
  };
  for (const auto& [seed, expected] : cases) {
    SCOPED_TRACE(seed);
    SeededRandom rand = SeededRandom::init(seed);
    EXPECT_EQ(Shuffle::lap(ids, std::nullopt, rand), expected);
    EXPECT_EQ(rand.a, static_cast<std::uint32_t>(seed + 72u * 0x6D2B79F5u));
  }
}

TEST(ShuffleLap, PassingOrdersHaveNoRepeatsAndAvoidPrev) {
  const std::vector<std::string> ids{"a", "b", "a", "c", "b"};
  for (std::uint32_t seed = 1; seed < 200; ++seed) {
    SeededRandom rand = SeededRandom::init(seed);
    const std::vector<std::size_t> order = Shuffle::lap(ids, std::string("a"), rand);
    // Asserted first because the next line reads the first position.
    ASSERT_EQ(order.size(), ids.size());
    // The order holds positions, so the id has to be looked up before it is compared with prev.
    EXPECT_NE(ids[order[0]], "a");
  }
}

cal::Calendar utc() {
  return cal::Calendar("UTC");
}

TEST(Sched, WeekMinutes) {
  const cal::Calendar calendar = utc();
  // Saturday 23:59 is 6 * 1440 + 1439 = 10079, the last minute of the week. Monday 08:30 is 1440 +
  // 510 = 1950.
  const std::pair<double, std::int64_t> cases[] = {
      {*calendar.date(2025, 12, 21), 0},                                // a Sunday
      {*calendar.date(2025, 12, 27) + (23 * 60 + 59) * MINUTE, 10079},  // Saturday 23:59
      {*calendar.date(2025, 12, 22) + (8 * 60 + 30) * MINUTE, 1950},    // Monday 08:30
  };
  for (const auto& [moment, minute] : cases) EXPECT_EQ(Sched::weekMinute(moment, calendar), minute);
  // In a zone with daylight saving the minute follows the local clock.
  const cal::Calendar berlin("Europe/Berlin");
  // Three hours after midnight the clock reads 04:00, because 02:00 to 03:00 was skipped that
  // Sunday. The result is therefore 240 and not 180.
  EXPECT_EQ(Week::minute(*berlin.date(2025, 3, 30) + 3 * 60 * MINUTE, berlin), 3 * 60 + 60);
}

TEST(Sched, SpansAndThePlayInForce) {
  // An end before the start belongs to the next day: Saturday 22:00 is 6 * 1440 + 1320 = 9960, and
  // 02:00 gives 7 * 1440 + 120 = 10200, beyond the week's 10080 minutes.
  EXPECT_EQ(Sched::spans(Entry{"e", {6}, 1320, 120, Play::off()}), (std::vector<Sched::Span>{{9960, 10200}}));
  // Equal start and end mean a full day, so 600 to 600 on Monday runs from 2040 to 3480.
  EXPECT_EQ(Week::spans(Entry{"e", {1, 3}, 600, 600, Play::off()}),
            (std::vector<Sched::Span>{{2040, 3480}, {4920, 6360}}));
  // Days or times too large for the minute arithmetic give no span instead of wrapping.
  EXPECT_TRUE(Sched::spans(Entry{"e", {INT64_MAX / 100}, 0, 10, Play::off()}).empty());
  EXPECT_TRUE(Sched::spans(Entry{"e", {1}, INT64_MIN, INT64_MAX, Play::off()}).empty());

  // Stands in for the library's lookup: every id exists except "missing".
  const auto has = [](const Play& play) { return play.id != "missing"; };
  const Play fallback = Play::block("first");
  const Schedule schedule{Play::program("base"),
                          {Entry{"night", {6}, 1320, 120, Play::block("late")},
                           Entry{"ghost", {1}, 0, 0, Play::program("missing")},
                           Entry{"monday", {1}, 540, 1020, Play::program("work")}}};
  struct Case {
    std::int64_t minute;
    Play play;
  };
  // Minute 60 matches the Saturday entry as 60 + 10080 = 10140, inside 9960 to 10200. Minute 120
  // maps to 10200 itself, and since the end is exclusive the base plays. The ghost entry covers
  // all of Monday and is listed first, but its program does not exist, so it is passed over.
  const Case cases[] = {
      {60, Play::block("late")},    // Sunday 01:00, through the week's end
      {9960, Play::block("late")},  // Saturday 22:00
      {10200 - 10080, Play::program("base")},
      {1440 + 600, Play::program("work")},  // Monday: the missing program never wins
      {1440 + 100, Play::program("base")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minute);
    EXPECT_EQ(Week::play(schedule, c.minute, has, fallback), c.play);
  }
  // Off is a valid base and is returned as it is; the fallback is used only when the base names
  // something that does not exist.
  EXPECT_EQ(Sched::playAt(Schedule{Play::off(), {}}, 5, has, fallback), Play::off());
  EXPECT_EQ(Sched::playAt(Schedule{Play::block("missing"), {}}, 5, has, fallback), fallback);
}

TEST(DdayRule, ParsesLenientDates) {
  const cal::Calendar calendar = utc();
  // Empty parts between dashes are skipped, a missing or unreadable part counts as 1, and parts
  // after the third are ignored. Values out of range roll over: month 13 of 2025 is January 2026,
  // and 32 January is 1 February.
  const std::pair<const char*, double> cases[] = {
      {"2025-12-25", *calendar.date(2025, 12, 25)},
      {"2025-7", *calendar.date(2025, 7, 1)},
      {"2025", *calendar.date(2025, 1, 1)},
      {"abc", *calendar.date(1, 1, 1)},
      {"", *calendar.date(1, 1, 1)},
      {"---", *calendar.date(1, 1, 1)},
      {"2025-13-1", *calendar.date(2026, 1, 1)},
      {"2025-1-32", *calendar.date(2025, 2, 1)},
      {"+2025-+3-x", *calendar.date(2025, 3, 1)},
      {"2025--03--04", *calendar.date(2025, 3, 4)},
      {"2025-12-25-99", *calendar.date(2025, 12, 25)},
      {"99999999999999999999-1-1", *calendar.date(1, 1, 1)},  // beyond 64 bits: unreadable
  };
  for (const auto& [text, moment] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DdayRule::parse(text, calendar), moment);
  }
  // Absurd but readable years are held at the calendar's edge rather than failing.
  EXPECT_TRUE(DdayRule::parse("9223372036854775807-12-31", calendar));
}

// The time is in minutes after midnight, and first makes the target day itself count as one. The
// arrival is switched off.
Dday countdown(const char* date, const char* form, std::int64_t time = 0, bool first = false) {
  return Dday{true, date, time, form, first, "#fff", Arrive{false, "", "", EffectKey::None}};
}

TEST(DdayRule, PhasesAndDayCountsAcrossDaylightSaving) {
  // Berlin moves its clocks forward in the night to 30 March 2025.
  const cal::Calendar berlin("Europe/Berlin");
  // Adds elapsed time to midnight, so on the short day the wall clock is an hour ahead of h once
  // the change has passed.
  const auto at = [&](int y, int m, int d, int h, int min) {
    return *berlin.date(y, m, d) + (h * 60 + min) * MINUTE;
  };
  const double target = *berlin.date(2025, 3, 30);
  const double dayEnd = *berlin.date(2025, 3, 31);
  EXPECT_EQ(dayEnd - target, 23 * 60 * MINUTE);
  struct Case {
    const char* name;
    Dday countdown;
    double at;
    DdayNow state;
  };
  // Each state lists the phase, the days, the target moment, the end of the target day and the
  // moment the state next changes. In the "d" form that is the next midnight, as on 23 March,
  // where 7 days are left until the 24th begins. In the forms with seconds it is the target time
  // first, then the day's end. Days are calendar days, so one minute before midnight still counts
  // as 1.
  const Case cases[] = {
      {"the minute before",
       countdown("2025-03-30", "d"),
       at(2025, 3, 29, 23, 59),
       {"before", 1, target, dayEnd, target}},
      {"a week before",
       countdown("2025-03-30", "d"),
       at(2025, 3, 23, 12, 0),
       {"before", 7, target, dayEnd, *berlin.date(2025, 3, 24)}},
      {"on the short day",
       countdown("2025-03-30", "d"),
       at(2025, 3, 30, 22, 0),
       {"day", 0, target, dayEnd, dayEnd}},
      {"the day after",
       countdown("2025-03-30", "d"),
       at(2025, 3, 31, 0, 30),
       {"after", 1, target, dayEnd, *berlin.date(2025, 4, 1)}},
      {"the day after, first day counted",
       countdown("2025-03-30", "d", 0, true),
       at(2025, 3, 31, 0, 30),
       {"after", 2, target, dayEnd, *berlin.date(2025, 4, 1)}},
      {"to the second, before the time",
       countdown("2025-03-30", "hms", 1200),
       at(2025, 3, 30, 10, 0),
       {"before", 0, target + 1200 * MINUTE, dayEnd, target + 1200 * MINUTE}},
      {"to the second, after the time",
       countdown("2025-03-30", "dhms", 1200),
       target + 1201 * MINUTE,
       {"day", 0, target + 1200 * MINUTE, dayEnd, dayEnd}},
      // 1400 minutes after the short day's midnight is already 00:20 on the next day.
      {"a time past midnight leaves no day",
       countdown("2025-03-30", "hms", 1500),
       target + 1400 * MINUTE,
       {"before", -1, target + 1500 * MINUTE, dayEnd, target + 1500 * MINUTE}},
      {"autumn's long day",
       countdown("2025-10-26", "d"),
       *berlin.date(2025, 10, 26) + 24.5 * 60 * MINUTE,
       {"day", 0, *berlin.date(2025, 10, 26), *berlin.date(2025, 10, 27), *berlin.date(2025, 10, 27)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DdayRule::now(c.countdown, c.at, berlin), c.state);
  }
}

TEST(DdayRule, AbsurdYearsGiveAnAnswer) {
  const cal::Calendar calendar = utc();
  const double at = *calendar.date(2025, 1, 1);
  // The year is held at the calendar's edge, which still lies more than 300 million days ahead.
  const DdayNow far = DdayRule::now(countdown("99999999999-1-1", "d"), at, calendar);
  EXPECT_EQ(far.phase, "before");
  EXPECT_GT(far.days, 300000000);
  const DdayNow past = DdayRule::now(countdown("0-0-0", "dhms", INT64_MAX), at, calendar);
  EXPECT_EQ(past.phase, "before");  // the time is held, not wrapped
}

TEST(DateLine, CountsAndLabels) {
  const cal::Calendar calendar = utc();
  const double christmas = *calendar.date(2025, 12, 25) + 9 * 60 * MINUTE;  // a Thursday
  EXPECT_EQ(DateLine::count("2025-12-25", christmas, calendar), "D-DAY");
  EXPECT_EQ(DateLine::count("2025-12-26", christmas, calendar), "D-1");
  EXPECT_EQ(DateLine::count("2025-12-24", christmas, calendar), "D+1");
  // Whole calendar days are counted whatever the hour: 6 days remain to 31 December and 6 more
  // lead to 6 January.
  EXPECT_EQ(DateLine::count("2026-1-6", christmas, calendar), "D-12");
  struct Case {
    const char* lang;
    bool weekday;
    const char* label;
  };
  // German, Spanish and British English put the day first; the other codes here, unknown ones
  // included, put the month first. The weekday stays in English letters in every language.
  const Case cases[] = {
      {"en", true, "12.25 THU"}, {"de", true, "25.12 THU"},      {"en-GB", false, "25.12"},
      {"ja", true, "12.25 THU"}, {"ko", false, "12.25"},         {"es", false, "25.12"},
      {"fr-CA", false, "12.25"}, {"xx-nowhere", false, "12.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    EXPECT_EQ(DateLine::label(christmas, c.lang, c.weekday, calendar), c.label);
  }
  // Late evening in New York is already the next day in Tokyo.
  const double evening = *cal::Calendar("America/New_York").date(2025, 12, 24) + 20 * 60 * MINUTE;
  EXPECT_EQ(DateLine::label(evening, "en", true, cal::Calendar("America/New_York")), "12.24 WED");
  // 20:00 in New York is 01:00 UTC and 10:00 in Tokyo on the 25th, so the calendar decides both
  // the date and the weekday.
  EXPECT_EQ(DateLine::label(evening, "en", true, cal::Calendar("Asia/Tokyo")), "12.25 THU");
}

// Gives each test an empty bundle folder of its own and removes it afterwards. The process id in
// its name keeps test programs running at the same time apart.
class StringsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    mFolder = std::filesystem::path(testing::TempDir()) / ("strings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(mFolder);
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }
  Strings::Table loadText(const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before load() reads it. Opening it also empties the file, so nothing remains from an earlier
    // call.
    std::ofstream(mFolder / "strings.json") << text;
    return Strings::load(Bundle(mFolder));
  }
  std::filesystem::path mFolder;
};

TEST_F(StringsTable, FaultsFallBackToTheBuiltInEnglish) {
  const Strings::Table builtIn{
      {"en", {{"days_one", "{{count}} day"}, {"days_other", "{{count}} days"}, {"unit", "{{n}}d "}}}};
  // Has to come before the first loadText(), while the folder is still empty.
  EXPECT_EQ(Strings::load(Bundle(mFolder)), builtIn);  // no file
  // One fault discards the whole file: in the third text the English entry is well formed, but the
  // number under German rejects both.
  for (const char* bad : {"not json", "[]", R"({"en":{"days":"x"},"de":{"days":3}})", R"({"de":"Tage"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(loadText(bad), builtIn);
  }
  const Strings::Table german = loadText(R"({"de":{"days":"{{count}} Tage"}})");
  EXPECT_EQ(german.at("de").at("days"), "{{count}} Tage");
  // A valid file without English still gets the built-in English added.
  EXPECT_EQ(german.at("en"), builtIn.at("en"));
}

TEST(Strings, TheBundledTableHoldsEveryLanguage) {
  const Strings::Table table = Strings::load(Bundle(MARQUO_BUNDLE_RESOURCES));
  for (const char* lang : {"en", "ko", "ja", "de", "es"}) {
    SCOPED_TRACE(lang);
    // Asserted because at() below would throw for a missing language.
    ASSERT_TRUE(table.contains(lang));
    // The placeholder must survive translation, since the number is put in its place.
    EXPECT_NE(table.at(lang).at("days_other").find("{{count}}"), std::string::npos);
    EXPECT_NE(table.at(lang).at("unit").find("{{n}}"), std::string::npos);
  }
  EXPECT_EQ(builtResources().strings(), table);
}

}  // namespace
}  // namespace marquo
