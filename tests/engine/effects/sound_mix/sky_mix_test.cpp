/*
 * Drives the sky sound scheduler on a simulated clock and checks the voices and log lines it
 * produces. `Timeline` owns a mixer together with the inputs a test may change; each call to `at`
 * turns a second into a wall-clock moment, steps the mixer and returns the voices. The mixer keeps
 * decks, shuffle order and announced claps between steps, so a test's calls build on one another.
 * Voice ids tell the kinds apart: 1 to 5 are beds, 100 upwards music decks, and 1000000 plus a
 * slot number thunder. `Lengths` replaces real audio files with chosen durations.
 */
#include "engine/effects/sound_mix/sky_mix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/effects/effects.h"
#include "engine/effects/weather/flash.h"
#include "tests/engine/text/bundled_resources.h"
#include "tests/temporary_folder.h"

namespace marquo {
namespace {

// Moments in UTC, a zone without coordinates: the sun rises at 06:00 and sets at 18:00.
constexpr double JULY_NOON = 1720612800000.0;      // 2024-07-10 12:00
// The window opens at 17:35 and closes at 18:15, so a test of half a minute stays inside it
// throughout.
constexpr double JULY_DUSK = 1720633800000.0;      // 2024-07-10 17:50, inside the dusk window
// Well past 18:10, where the night share steps up, so the mood and the beds are those of full
// night.
constexpr double JANUARY_NIGHT = 1704927600000.0;  // 2024-01-10 23:00
constexpr double OCTOBER_NIGHT = 1728601200000.0;  // 2024-10-10 23:00
constexpr double JANUARY_NOON = 1704888000000.0;   // 2024-01-10 12:00
constexpr double APRIL_NOON = 1712750400000.0;     // 2024-04-10 12:00
constexpr double DECEMBER_NOON = 1733832000000.0;  // 2024-12-10 12:00

// File lengths by name, every named sound present unless told otherwise.
struct Lengths {
  // With an eight-second cross-fade, a 40-second track hands over 32 seconds after it starts.
  double music = 40, bed = 16, thunder = 7;
  // Overrides the defaults for single files. A length of 0 makes a file count as missing.
  std::map<std::string, double> named;

  SkyMix::Duration lookup() const {
    // The closure holds its own copy, so the mixer can go on asking for lengths after this object,
    // often a temporary, is gone. Named lengths win over the defaults by kind.
    return [copy = *this](std::string_view name) {
      if (auto found = copy.named.find(std::string(name)); found != copy.named.end()) return found->second;
      if (name.substr(0, 7) == "thunder") return copy.thunder;
      for (std::string_view bedName : SkyMixTables::BEDS)
        if (bedName == name) return copy.bed;
      return copy.music;
    };
  }
};

WeatherPlan steady(WeatherKind kind, bool bolt = true) {
  // The change began a million seconds before the clock's zero, so the weather is fully
  // established at the first step, with no earlier kind to blend from.
  WeatherPlan plan(kind, std::nullopt, -1000000);
  plan.bolt = bolt;
  return plan;
}

// The public fields are the inputs for the next step. A test changes them between calls to `at`,
// as a user or the weather would.
struct Timeline {
  SkyMix mix;
  double base;
  std::vector<std::string> lines;
  bool music = true, ambience = false;
  double volume = 0.5;
  std::optional<WeatherPlan> weather;
  std::optional<EffectKey> effect = EffectKey::Sky;

  explicit Timeline(double baseMs, Lengths lengths = {}, std::uint32_t seed = 7,
                    std::shared_ptr<const Resources> resources = builtResourcesHeld())
      : mix(seed, lengths.lookup(), std::move(resources)), base(baseMs) {
    // The callback captures this object's address, so a `Timeline` must stay where it was built: a
    // copy's mixer would still log into the original.
    mix.log = [this](std::string_view line) { lines.emplace_back(line); };
  }
  // `t` is in seconds and serves as the mixer's own clock; the wall clock, in milliseconds,
  // advances with it from `base`.
  std::vector<SkyVoice> at(double t) {
    SkyMixInput input(t, base + 1000 * t, "UTC", weather);
    input.effect = effect;
    input.music = music;
    input.ambience = ambience;
    input.volume = volume;
    return mix.step(input);
  }
  // The files of the music decks started from `from` on, in order.
  std::vector<std::string> starts(std::size_t from = 0) const {
    std::vector<std::string> files;
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind("music ", 0) == 0 && lines[i] != "music off")
        files.push_back(lines[i].substr(6, lines[i].find(' ', 6) - 6));
    return files;
  }
};

// Being a set, the union counts a track shared by two moods once, which matters where its size
// gives the expected number of starts.
std::set<std::string> poolSet(std::initializer_list<std::string_view> moods) {
  std::set<std::string> files;
  for (std::string_view mood : moods)
    for (std::string_view f : SkyMixTables::pool(mood)) files.emplace(f);
  return files;
}

// The pointer refers into `voices`, so the vector must outlive it. Null means the voice was not
// returned at all.
const SkyVoice* byId(const std::vector<SkyVoice>& voices, int id) {
  for (const SkyVoice& v : voices)
    if (v.id == id) return &v;
  return nullptr;
}

TEST(SkyMix, ClearDayMusicFadesInAndCrossFadesEightSecondsBeforeTheEnd) {
  Timeline line(JULY_NOON);  // volume 0.5: gains are a quarter of the levels
  auto first = line.at(0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id, 100);
  // A deck is already returned on the step that starts it, but silent: the gain rises from there
  // and is full by second 3.
  EXPECT_EQ(first[0].gain, 0);
  EXPECT_FALSE(first[0].loop);
  EXPECT_EQ(first[0].offset, 0);
  EXPECT_TRUE(poolSet({"day"}).count(first[0].file));
  ASSERT_EQ(line.lines.size(), 1u);
  EXPECT_EQ(line.lines[0], "music " + first[0].file + " (day) at 0.00");

  line.at(1);
  EXPECT_NEAR(line.at(3)[0].gain, 0.25, 1e-12);
  for (double t = 4; t < 32; ++t) ASSERT_EQ(line.at(t).size(), 1u) << t;

  auto handover = line.at(32);  // a 40-second track hands over at 32
  ASSERT_EQ(handover.size(), 2u);
  EXPECT_EQ(handover[0].id, 100);
  EXPECT_EQ(handover[1].id, 101);
  // At the start of the cross-fade the old deck is still at full gain and the new one at zero, so
  // the hand-over makes no jump.
  EXPECT_NEAR(handover[0].gain, 0.25, 1e-12);
  EXPECT_EQ(handover[1].gain, 0);
  EXPECT_EQ(handover[1].start, 32);
  EXPECT_NE(handover[1].file, first[0].file);

  auto middle = line.at(36);
  // Second 36 is halfway through the fade. Cosine and sine make both gains about 0.177, whose
  // squares add up to 0.0625, the square of the full 0.25: the power stays even through the fade.
  EXPECT_NEAR(middle[0].gain, 0.25 * std::cos(M_PI / 4), 1e-12);
  EXPECT_NEAR(middle[1].gain, 0.25 * std::sin(M_PI / 4), 1e-12);

  auto after = line.at(40);
  // The old track ends at 40, and its deck is dropped on that very step rather than returned once
  // more with gain 0.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].id, 101);
  EXPECT_NEAR(after[0].gain, 0.25, 1e-12);
}

TEST(SkyMix, ShuffleBagPlaysEveryTrackOncePerCycleAndNeverRepeats) {
  // The day's six tracks over five cycles, and the rain's two over fifty: with two tracks,
  // about every other new cycle is shuffled to open with the track just played, which must
  // then give way to the other.
  struct Case {
    const char* mood;
    std::optional<WeatherPlan> weather;
    double music;  // track length: a new deck every music - 8 seconds
    // The day case starts a deck every 32 seconds up to 960, the rain case every 2 seconds up to
    // 200. Counting the one at zero gives 31 and 101, just above the required 30 and 100.
    double until;
    std::size_t starts;
  };
  const Case cases[] = {
      {"day", std::nullopt, 40, 32 * 30, 30},
      {"rain", steady(WeatherKind::rain, false), 10, 2 * 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mood);
    Lengths lengths;
    lengths.music = c.music;
    Timeline line(JULY_NOON, lengths);
    line.weather = c.weather;
    for (double t = 0; t <= c.until; ++t) {
      line.at(t);
      int playing = 0;
      // Ten-second tracks start every two seconds but fade for eight, so several outgoing decks
      // overlap. Only decks not yet on their way out count as playing.
      for (const SkyMix::Deck& d : line.mix.decks()) playing += d.out ? 0 : 1;
      ASSERT_LE(playing, 1) << t;
    }
    std::vector<std::string> files = line.starts();
    ASSERT_GE(files.size(), c.starts);
    const std::set<std::string> pool = poolSet({c.mood});
    const std::size_t n = pool.size();
    for (std::size_t cycle = 0; cycle + n <= files.size(); cycle += n) {
      // A run of n starts whose set equals a pool of n tracks holds each track exactly once. An
      // incomplete cycle at the end is left out.
      std::set<std::string> played(files.begin() + static_cast<long>(cycle),
                                   files.begin() + static_cast<long>(cycle + n));
      EXPECT_EQ(played, pool) << "cycle " << cycle / n;
    }
    // The cycle check cannot see a repeat across the border between two cycles; this comparison of
    // neighbours does.
    for (std::size_t i = 1; i < files.size(); ++i) EXPECT_NE(files[i], files[i - 1]) << i;
  }
}

TEST(SkyMix, RainCrossingHalfChangesTheMoodAtOnce) {
  Lengths lengths;
  lengths.music = 100;  // no hand-over at a track's end in this stretch
  Timeline line(JULY_NOON, lengths);
  // The change from clear to rain begins at second 50 of the step clock, so half of it is reached
  // a few seconds later.
  WeatherPlan plan(WeatherKind::rain, WeatherKind::clear, 50);
  plan.bolt = false;
  line.weather = plan;
  for (double t = 0; t < 55; ++t) ASSERT_EQ(line.at(t).size(), 1u) << t;
  auto change = line.at(55);  // the rain share reaches 0.5 here
  ASSERT_EQ(change.size(), 2u);
  // The old deck leaves at the moment of the change, long before its 100 seconds are up. With an
  // eight-second fade it is still there at 62 and gone at 63.
  EXPECT_EQ(line.mix.decks()[0].out, 55);
  EXPECT_EQ(line.mix.decks()[1].mood, "rain");
  EXPECT_EQ(line.mix.decks()[1].fade, SkyMix::XF);
  EXPECT_TRUE(poolSet({"rain"}).count(change[1].file));
  EXPECT_EQ(line.lines.back(), "music " + change[1].file + " (rain) at 55.00");
  EXPECT_EQ(line.at(62).size(), 2u);
  auto after = line.at(63);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].id, 101);
}

TEST(SkyMix, DuskRepeatsItsOneTrack) {
  Lengths lengths;
  lengths.named["sky-dusk-amber-hour"] = 20;
  Timeline line(JULY_DUSK, lengths);
  for (double t = 0; t <= 30; ++t) line.at(t);
  // A 20-second track hands over after 12, giving starts at 0, 12 and 24; the next would be at 36.
  // With a single track in the pool, the rule against repeats has to give way.
  EXPECT_EQ(line.starts(),
            (std::vector<std::string>{"sky-dusk-amber-hour", "sky-dusk-amber-hour", "sky-dusk-amber-hour"}));
  EXPECT_EQ(line.lines[1], "music sky-dusk-amber-hour (dusk) at 12.00");
}

TEST(SkyMix, EffectsBringTheirMoods) {
  struct Case {
    // The effect's wire name; empty stands for no effect at all.
    std::optional<std::string> effect;
    double base;
    std::set<std::string> pool;
  };
  const Case cases[] = {
      {"heart", JANUARY_NIGHT, poolSet({"calm", "night"})},
      {"heart", JULY_NOON, poolSet({"calm", "day"})},
      {"fireworks", JULY_NOON, poolSet({"party"})},
      {"eq", JANUARY_NIGHT, poolSet({"party"})},
      {"rain", JULY_NOON, poolSet({"rain"})},
      {"snow", JULY_NOON, poolSet({"snow"})},
      {"star", JANUARY_NIGHT, poolSet({"night"})},  // no mood of its own: by the night share
      {"lava", JULY_NOON, poolSet({"day"})},        // an effect the mix does not know: the same
      {std::nullopt, JANUARY_NIGHT, poolSet({"night"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect.value_or("(none)") + (c.base == JULY_NOON ? " by day" : " by night"));
    Lengths lengths;
    lengths.music = 10;  // a new deck every two seconds
    Timeline line(c.base, lengths);
    line.effect = c.effect ? std::optional(WireEnum<EffectKey>::read(*c.effect).value()) : std::nullopt;
    // Ambience is on so that a bed let through under another effect would show up among the
    // voices.
    line.ambience = true;
    // With a start every two seconds, the loop covers exactly one per track: six tracks start at
    // 0, 2, 4, 6, 8 and 10, and the loop stops before 12.
    for (double t = 0; t < 2.0 * static_cast<double>(c.pool.size()); ++t) {
      for (const SkyVoice& v : line.at(t)) {
        // Beds and thunder belong to the sky alone.
        if (c.effect && *c.effect != "sky") {
          ASSERT_GE(v.id, 100);
        }
      }
    }
    std::vector<std::string> files = line.starts();
    // The count comes first: together with the set comparison below it shows that no track was
    // repeated and none left out.
    ASSERT_EQ(files.size(), c.pool.size());
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), c.pool);
  }
}

TEST(SkyMix, MissingFilesFallBackToTheDayPoolOrStaySilent) {
  Lengths lengths;
  // The only dusk track is missing, so a day track takes its place. The log still names the mood
  // as dusk, since only the pool is substituted.
  lengths.named["sky-dusk-amber-hour"] = 0;
  Timeline dusk(JULY_DUSK, lengths);
  auto voices = dusk.at(0);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(poolSet({"day"}).count(voices[0].file));
  EXPECT_EQ(dusk.lines[0], "music " + voices[0].file + " (dusk) at 0.00");

  Lengths none;
  // With the day pool missing as well there is nothing to fall back on: no voice is returned and
  // no start is logged.
  none.music = 0;
  Timeline silent(JULY_NOON, none);
  for (double t = 0; t < 5; ++t) EXPECT_TRUE(silent.at(t).empty());
  EXPECT_TRUE(silent.lines.empty());
}

TEST(SkyMix, MusicOffDropsTheDecksAndResumesWithAFreshFadeIn) {
  Timeline line(JULY_NOON);
  for (double t = 0; t < 10; ++t) line.at(t);
  line.music = false;
  // Switching music off cuts it at once, without a fade. The second silent step must not log
  // "music off" again.
  EXPECT_TRUE(line.at(10).empty());
  EXPECT_TRUE(line.at(11).empty());
  EXPECT_EQ(std::count(line.lines.begin(), line.lines.end(), "music off"), 1);
  EXPECT_TRUE(line.mix.decks().empty());
  line.music = true;
  auto resumed = line.at(20);
  ASSERT_EQ(resumed.size(), 1u);
  // Deck ids go on counting after the break, so the new deck cannot be mistaken for the dropped
  // one.
  EXPECT_EQ(resumed[0].id, 101);
  EXPECT_EQ(resumed[0].gain, 0);
  EXPECT_NE(resumed[0].file, line.starts()[0]);  // the shuffle cycle goes on
  EXPECT_NEAR(line.at(23)[0].gain, 0.25, 1e-12);
}

TEST(SkyMix, BedGainsFollowWeatherTimeOfDayAndSeason) {
  struct Case {
    const char* name;
    double base;
    std::optional<WeatherKind> kind;
    bool music;
    double volume;
    std::array<double, 5> gains;  // rain-light, rain-steady, wind, birds, crickets
  };
  // The gains follow from a few factors. Steady rain by day has full levels of 0.18 and 0.5;
  // volume counts squared, so 0.5 turns them into 0.045 and 0.125, while music playing at full
  // volume halves them to 0.09 and 0.25.
  const Case cases[] = {
      {"snow, winter night", JANUARY_NIGHT, WeatherKind::snow, false, 1, {0, 0, 0.26, 0, 0}},
      {"rain by day at half volume", JULY_NOON, WeatherKind::rain, false, 0.5, {0.045, 0.125, 0, 0, 0}},
      {"no weather, summer day", JULY_NOON, std::nullopt, false, 1, {0, 0, 0, 0.3, 0}},
      {"clear summer night", JULY_NOON + 12 * 3600000.0, WeatherKind::clear, false, 1, {0, 0, 0, 0, 0.24}},
      {"clear winter night", JANUARY_NIGHT, WeatherKind::clear, false, 1, {0, 0, 0.13, 0, 0}},
      {"clear winter day", JANUARY_NOON, WeatherKind::clear, false, 1, {0, 0, 0, 0.135, 0}},
      {"partly autumn night", OCTOBER_NIGHT, WeatherKind::partly, false, 1, {0, 0, 0, 0, 0.8 * 0.7 * 0.24}},
      {"cloudy summer day", JULY_NOON, WeatherKind::cloudy, false, 1, {0, 0, 0.35 * 0.26, 0, 0}},
      {"music ducks the beds", JULY_NOON, WeatherKind::clear, true, 1, {0, 0, 0, 0.15, 0}},
      {"music ducks rain", JULY_NOON, WeatherKind::rain, true, 1, {0.09, 0.25, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timeline line(c.base);
    line.ambience = true;
    line.music = c.music;
    line.volume = c.volume;
    if (c.kind) line.weather = steady(*c.kind, false);
    // A single step far from zero: the beds must come back at their full gain on the first step,
    // and their offset must follow the clock rather than begin at 0.
    auto voices = line.at(100);
    for (int id = 1; id <= 5; ++id) {
      SCOPED_TRACE(id);
      const SkyVoice* bed = byId(voices, id);
      double expected = c.gains[static_cast<std::size_t>(id - 1)];
      // A bed without gain is left out of the list, not returned with gain 0.
      if (expected == 0) {
        EXPECT_FALSE(bed);
        continue;
      }
      ASSERT_TRUE(bed);
      EXPECT_EQ(bed->file, SkyMixTables::BEDS[static_cast<std::size_t>(id - 1)]);
      EXPECT_NEAR(bed->gain, expected, 1e-12);
      EXPECT_TRUE(bed->loop);
      // The start is the step itself, while the offset says where in the loop to begin. Bed 1
      // gives 100 + 37 = 137, which is 9 past a multiple of 16; bed 5 gives 100 + 185 = 285, which
      // leaves 13.
      EXPECT_EQ(bed->start, 100);
      // 37 seconds a bed apart, 100 seconds in, wrapped into the 16-second loop.
      EXPECT_EQ(bed->offset, (std::array<double, 5>{9, 14, 3, 8, 13})[static_cast<std::size_t>(id - 1)]);
    }
  }
}

TEST(SkyMix, ThunderFollowsEachFlashIsHandedOutEarlyAndLoggedOnce) {
  Timeline line(JULY_NOON);
  line.ambience = true;
  // At full volume the gains equal the levels, so the limits below need no scaling.
  line.volume = 1;
  line.weather = steady(WeatherKind::rain);
  std::map<int, std::vector<double>> heard;  // clap id -> the steps it was returned in
  std::map<int, SkyVoice> claps;
  for (double t = 0; t <= 300; ++t)
    for (const SkyVoice& v : line.at(t))
      if (v.id >= 1000000) {
        // Each clap follows the flash the weather layer draws by one to four seconds.
        const double delay = v.start - Weather::flash(v.id - 1000000);
        EXPECT_GE(delay, 1);
        EXPECT_LT(delay, 4);
        const bool near = v.file == "thunder-1" || v.file == "thunder-2";
        EXPECT_TRUE(near || v.file == "thunder-3" || v.file == "thunder-4") << v.file;
        // The delay alone decides between near and far: a clap 2.1 seconds after its flash uses
        // one of the first two files, one at 2.2 seconds one of the other two.
        EXPECT_EQ(near, delay < 2.2) << v.file << " after " << delay;
        // Not ducked under the music that is also on: near claps from 0.9 (one second after
        // the flash) down to 0.88 × 0.9, far ones from 0.88 × 0.75 down to 0.7 × 0.75.
        EXPECT_LE(v.gain, near ? 0.9 : 0.66);
        EXPECT_GT(v.gain, near ? 0.792 : 0.525);
        EXPECT_FALSE(v.loop);
        if (claps.count(v.id)) {
          EXPECT_EQ(claps.at(v.id), v);  // the same clap on every step it is returned
        }
        heard[v.id].push_back(t);
        claps.insert_or_assign(v.id, v);
      }
  ASSERT_GE(heard.size(), 6u);
  // The later a clap, the fainter.
  std::vector<SkyVoice> byDelay;
  for (const auto& [id, clap] : claps) byDelay.push_back(clap);
  std::sort(byDelay.begin(), byDelay.end(), [](const SkyVoice& a, const SkyVoice& b) {
    // Sorted by delay, not by time of sound, so claps from distant slots become neighbours and the
    // fall in gain is tested over the whole range.
    return a.start - Weather::flash(a.id - 1000000) < b.start - Weather::flash(b.id - 1000000);
  });
  for (std::size_t i = 1; i < byDelay.size(); ++i) EXPECT_LT(byDelay[i].gain, byDelay[i - 1].gain);
  for (const auto& [id, steps] : heard) {
    SCOPED_TRACE(id);
    const double k = id - 1000000;
    const double sound = claps.at(id).start;
    const double delay = sound - Weather::flash(k);
    // Returned on every step from 1.5 s before the sound until the 7-second clap has ended.
    double from = std::max(0.0, std::ceil(sound - 1.5));
    // The last whole second strictly before the clap ends. A sound at 20.3 is returned from 19 to
    // 27, nine steps; one at exactly 20 ends at 27, so its last step is 26. Both ends are clamped
    // to the simulated 300 seconds.
    double until = std::min(300.0, std::ceil(sound + 7) - 1);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), from);
    EXPECT_EQ(steps.back(), until);
    // The first step, the last step and the count together rule out gaps, as steps are one second
    // apart.
    EXPECT_EQ(steps.size(), static_cast<std::size_t>(until - from + 1));
    char expected[160];
    std::snprintf(expected, sizeof expected, "thunder %s flash %.2f \u2192 sound %.2f (+%.2f s)",
                  claps.at(id).file.c_str(), Weather::flash(k), sound, delay);
    EXPECT_EQ(std::count(line.lines.begin(), line.lines.end(), std::string(expected)), 1);
  }
  // The mixer's own record of announced claps must match the claps that were really returned, one
  // entry for each.
  EXPECT_EQ(line.mix.announced().size(), heard.size());
}

TEST(SkyMix, NoThunderWithoutBoltRainSkyOrAmbience) {
  // Runs the given timeline for 200 seconds and collects the ids, so each scenario needs a fresh
  // `Timeline`.
  auto claps = [](Timeline& line) {
    std::set<int> ids;
    for (double t = 0; t <= 200; ++t)
      for (const SkyVoice& v : line.at(t))
        if (v.id >= 1000000) ids.insert(v.id);
    return ids;
  };
  Timeline noBolt(JULY_NOON);
  noBolt.ambience = true;
  noBolt.weather = steady(WeatherKind::rain, false);
  EXPECT_TRUE(claps(noBolt).empty());

  Timeline notSky(JULY_NOON);
  notSky.ambience = true;
  notSky.weather = steady(WeatherKind::rain);
  notSky.effect = EffectKey::Star;
  EXPECT_TRUE(claps(notSky).empty());

  Timeline quiet(JULY_NOON);
  quiet.weather = steady(WeatherKind::rain);
  EXPECT_TRUE(claps(quiet).empty());

  // Rain that begins just after the flash of slot 2: that flash stays silent, the next sounds.
  Timeline late(JULY_NOON);
  late.ambience = true;
  // The rain starts half a second after the flash. Its thunder would come at least one second
  // after the flash, when it is already raining, so its silence shows that the moment of the flash
  // decides, not that of the sound.
  WeatherPlan plan(WeatherKind::rain, WeatherKind::clear, Weather::flash(2) + 0.5);
  late.weather = plan;
  std::set<int> ids = claps(late);
  EXPECT_FALSE(ids.count(1000002));
  EXPECT_TRUE(ids.count(1000003));
  // Slot 1 lies before the rain altogether and must stay silent as well.
  EXPECT_FALSE(ids.count(1000001));
}

TEST(SkyMix, SeasonsTurnSouthOfTheEquator) {
  struct Case {
    const char* zone;
    double moment;
    SkyMix::Season season;
  };
  // A zone without coordinates, such as UTC, counts as northern. South of the equator the seasons
  // shift by half a year: December to February is summer, March to May autumn, June to August
  // winter and September to November spring.
  const Case cases[] = {
      {"UTC", JANUARY_NOON, SkyMix::Season::winter},
      {"UTC", APRIL_NOON, SkyMix::Season::spring},
      {"UTC", JULY_NOON, SkyMix::Season::summer},
      {"UTC", OCTOBER_NIGHT, SkyMix::Season::autumn},
      {"UTC", DECEMBER_NOON, SkyMix::Season::winter},
      {"Europe/London", JULY_NOON, SkyMix::Season::summer},
      {"Australia/Sydney", JANUARY_NOON, SkyMix::Season::summer},
      {"Australia/Sydney", JULY_NOON, SkyMix::Season::winter},
      {"America/Sao_Paulo", APRIL_NOON, SkyMix::Season::autumn},
      {"Pacific/Auckland", OCTOBER_NIGHT, SkyMix::Season::spring},
      // The months on either side of each southern season's edge (the 10th of 2024, noon UTC).
      {"Australia/Sydney", 1707566400000.0, SkyMix::Season::summer},  // February
      {"Australia/Sydney", 1710072000000.0, SkyMix::Season::autumn},  // March
      {"Australia/Sydney", 1715342400000.0, SkyMix::Season::autumn},  // May
      {"Australia/Sydney", 1718020800000.0, SkyMix::Season::winter},  // June
      {"Australia/Sydney", 1723291200000.0, SkyMix::Season::winter},  // August
      {"Australia/Sydney", 1725969600000.0, SkyMix::Season::spring},  // September
      {"Australia/Sydney", 1731240000000.0, SkyMix::Season::spring},  // November
      {"Australia/Sydney", DECEMBER_NOON, SkyMix::Season::summer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.zone << " at " << c.moment);
    EXPECT_EQ(SkyMix::season(c.moment, c.zone, builtResources().zones()), c.season);
  }
}

TEST(SkyMix, SameSeedAndInputsGiveTheSameSounds) {
  Timeline a(JULY_NOON, {}, 42), b(JULY_NOON, {}, 42);
  for (Timeline* line : {&a, &b}) {
    line->ambience = true;
    // The weather changes at second 120, so the comparison covers a change of mood and the rain
    // that follows, not just a steady state.
    line->weather = WeatherPlan(WeatherKind::rain, WeatherKind::partly, 120);
  }
  // Whole voice lists are compared at every step, so the first difference in file, gain or timing
  // stops the test at its second.
  for (double t = 0; t <= 400; ++t) ASSERT_EQ(a.at(t), b.at(t)) << t;
  EXPECT_EQ(a.lines, b.lines);
}

// The zones come from the resources the mix is given: where they put "UTC" south of the equator a
// clear January night is a summer night with crickets; with the built ones ("UTC" has no
// coordinates) it is a winter night without. Two mixes in one process each keep their own.
TEST(SkyMix, TheResourcesItIsGivenPlaceTheZones) {
  testing::TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // The stream closes at the end of this statement, so the table is complete before the resources
  // below are built from the folder. The first number is the latitude, here 40 degrees south.
  std::ofstream(folder.path() / "zones.json") << R"({"UTC": [-40, 0]})";
  Timeline south(JANUARY_NIGHT, {}, 7, Resources::of(Bundle(folder.path())));
  Timeline north(JANUARY_NIGHT);
  // Switches music off and ambience on, then steps at second 0, so only the beds are left to be
  // searched.
  const auto crickets = [](Timeline& timeline) {
    timeline.music = false;
    timeline.ambience = true;
    timeline.weather = steady(WeatherKind::clear, false);
    const std::vector<SkyVoice> voices = timeline.at(0);
    return std::any_of(voices.begin(), voices.end(), [](const SkyVoice& v) { return v.file == "crickets"; });
  };
  EXPECT_TRUE(crickets(south));
  EXPECT_FALSE(crickets(north));
  // Asked again after the northern mix has stepped: zones shared between mixers would now give the
  // southern one the northern answer.
  EXPECT_TRUE(crickets(south));
  EXPECT_EQ(SkyMix::season(JANUARY_NIGHT, "UTC", Resources::of(Bundle(folder.path()))->zones()),
            SkyMix::Season::summer);
}

}  // namespace
}  // namespace marquo
