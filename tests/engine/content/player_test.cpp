/*
 * Drives `Player::now` through chosen times and checks which block it shows, from which cue and
 * how dimmed. Two clocks go in: the engine time `t`, in seconds, moves slots and cues, while the
 * wall moment `at`, in milliseconds, decides schedule windows, night dimming and the countdown's
 * day. A player keeps its sequence, slot and cue from call to call, so the steps of a scenario
 * build on one another and their order matters; independent scenarios each get a new player.
 */
#include "engine/content/player.h"

#include <gtest/gtest.h>

#include "engine/content/samples.h"
#include "platform/cal/user_settings.h"

namespace marquo {
namespace {

// Milliseconds, the unit of wall moments; slot lengths and engine times are in seconds.
constexpr double MINUTE = 60000;
const cal::Calendar UTC("UTC");
// Has to stay below `UTC`: globals of one source file are initialised in the order they are
// written, and this one calls it.
const double MONDAY = *UTC.date(2025, 12, 22);  // 00:00

// The id is fixed so that programs can name the block. Without motion its slot lasts the slot's
// seconds, whatever its passes say.
Block still(const std::string& id, const std::string& effect = "rain") {
  Block block;
  block.id = id;
  block.motion = TextMotion::None;
  block.effect = WireEnum<EffectKey>::read(effect);
  return block;
}

Block sliding(const std::string& id) {
  Block block = still(id);
  block.motion = TextMotion::Slide;
  return block;
}

// The same for any block, so a sliding slot of n passes lasts 4n seconds.
double fourSecondPasses(const Block&) {
  return 4;
}

// One call of a scenario: engine time, wall moment, and the block id and cue expected
// ("" for no block).
struct Step {
  double t;
  std::string block;
  double cue;
  // Monday noon, for steps whose outcome does not hang on the wall moment.
  double at = MONDAY + 12 * 60 * MINUTE;
};

void play(Player& player, const SignContent& content, const std::vector<Step>& steps,
          const Player::PassTime& passTime = fourSecondPasses) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.t);
    const Player::Now now = player.now(content, step.at, step.t, UTC, passTime);
    EXPECT_EQ(now.block ? now.block->id : "", step.block);
    // Compared exactly, because a cue is the sum of the slot lengths before it and not the time of
    // the call that noticed the change.
    EXPECT_EQ(now.cue, step.cue);
  }
}

// At the default length a lap takes 30 seconds. No shuffle is set, so the blocks come in the order
// a, b, c.
Library threeSlots(double seconds = 10) {
  return Library{
      {still("a"), still("b"), still("c")},
      {Program{
          "p", "P", {Slot{"a", seconds, 1}, Slot{"b", seconds, 1}, Slot{"c", seconds, 1}}, std::nullopt}},
      std::nullopt};
}

TEST(Player, ProgramsBlocksAndMissingThings) {
  struct Scenario {
    const char* name;
    SignContent content;
    std::vector<Step> steps;
  };
  // From a first call at 100 the slots end at 110, 120 and 130. A call at 112 is in "b" with cue
  // 110, and one at 131 is in the next lap's "a" with cue 130; jumping straight to 135 gives that
  // same cue. Where one block is left in the sequence, its cue stays at 0 long after its five
  // seconds. A missing program or block answers with the time of the call as cue, while off
  // answers 0.
  const Scenario scenarios[] = {
      {"a still block keeps its first cue",
       {threeSlots(), Source::block("b"), std::nullopt},
       {{5, "b", 5}, {500, "b", 5}, {1e9, "b", 5}}},
      {"a sliding block alone never moves its cue",
       {Library{{sliding("s")}, {}, std::nullopt}, Source::block("s"), std::nullopt},
       {{1, "s", 1}, {100, "s", 1}}},
      {"program slots in turn, each new cue the old end",
       {threeSlots(), Source::program("p"), std::nullopt},
       {{100, "a", 100}, {112, "b", 110}, {131, "a", 130}}},
      {"one call may pass several slots",
       {threeSlots(), Source::program("p"), std::nullopt},
       {{100, "a", 100}, {135, "a", 130}}},
      {"a missing program shows nothing",
       {threeSlots(), Source::program("nope"), std::nullopt},
       {{7, "", 7}}},
      {"slots naming missing blocks are skipped",
       {Library{{still("a")},
                {Program{"p", "P", {Slot{"x", 5, 1}, Slot{"a", 5, 1}}, std::nullopt}},
                std::nullopt},
        Source::program("p"), std::nullopt},
       {{0, "a", 0}, {50, "a", 0}}},
      {"only missing blocks: nothing",
       {Library{{still("a")}, {Program{"p", "P", {Slot{"x", 5, 1}}, std::nullopt}}, std::nullopt},
        Source::program("p"), std::nullopt},
       {{3, "", 3}}},
      {"a block play without a block", {threeSlots(), Source::block("zzz"), std::nullopt}, {{2, "", 2}}},
      {"a schedule without a library schedule plays its own",
       {threeSlots(), Source::schedule(Play::block("c")), std::nullopt},
       {{1, "c", 1}}},
      {"own off shows nothing with cue 0",
       {threeSlots(), Source::schedule(Play::off()), std::nullopt},
       {{9, "", 0}}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    Player player(1);
    play(player, scenario.content, scenario.steps);
  }
  Player player(1);
  player.now(SignContent{threeSlots(), Source::block("a"), std::nullopt}, MONDAY, 0, UTC, fourSecondPasses);
  // A block played by itself has no next slot to move on to.
  EXPECT_EQ(player.slotEnd(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(player.seqKey(), "block:a");
}

TEST(Player, SlidingSlotsLastWholePasses) {
  // This block and the countdown slide too, but what they show makes the slot last its own
  // seconds: the clock runs from 12 to 15, where five passes would have taken 20 seconds.
  Block clock = sliding("clock");
  clock.clock.on = true;
  Block countdown = sliding("count");
  countdown.dday = Dday{true, "2030-1-1", 0, "d", false, "#fff", Arrive{false, "", "", EffectKey::None}};
  const Library library{{sliding("two"), sliding("zero"), clock, countdown, still("end")},
                        {Program{"p",
                                 "P",
                                 {Slot{"two", 1, 2}, Slot{"zero", 1, 0}, Slot{"clock", 3, 5},
                                  Slot{"count", 2, 5}, Slot{"end", 10, 1}},
                                 std::nullopt}},
                        std::nullopt};
  Player player(1);
  // 2 passes of 4 s, then 1 pass, then the clock's and the countdown's own seconds.
  play(player, SignContent{library, Source::program("p"), std::nullopt},
       {{0, "two", 0},
        {7.9, "two", 0},
        {8, "zero", 8},
        {12, "clock", 12},
        {15, "count", 15},
        {17, "end", 17}});
}

// Only "slide" times a slot by passes: a motion the player does not know keeps the slot's seconds.
TEST(Player, UnknownMotionsKeepTheirSlotSeconds) {
  // Counted in passes this slot would last 20 seconds; "end" at 3 shows that its seconds were
  // used.
  Block odd = still("odd");
  odd.motion = WireEnum<TextMotion>::read("bounce");
  const Library library{{odd, still("end")},
                        {Program{"p", "P", {Slot{"odd", 3, 5}, Slot{"end", 10, 1}}, std::nullopt}},
                        std::nullopt};
  Player player(1);
  play(player, SignContent{library, Source::program("p"), std::nullopt},
       {{0, "odd", 0}, {2.9, "odd", 0}, {3, "end", 3}});
}

TEST(Player, RandomAndSampleSourcesShuffleLapsReproducibly) {
  const Library library{{still("a"), still("b"), still("c")}, {}, std::nullopt};
  Player player(1);
  const SignContent random{library, Source::random({"a", "zz", "b"}, 5), std::nullopt};
  const Player::Now first = player.now(random, MONDAY, 0, UTC, fourSecondPasses);
  // The key keeps the ids as the source lists them, even "zz", which has no block and is missing
  // from the sequence.
  EXPECT_EQ(player.seqKey(), "random:a,zz,b|5.0");
  EXPECT_TRUE(player.shuffled());
  EXPECT_EQ(player.seq().size(), 2u);  // the missing id is skipped
  const Player::Now second = player.now(random, MONDAY, 5, UTC, fourSecondPasses);
  EXPECT_EQ(second.cue, 5);
  EXPECT_NE(first.block->id, second.block->id);
  // A new lap never starts with the block that ended the last one.
  std::string last = second.block->id;
  for (int slot = 2; slot < 40; ++slot) {
    // Two blocks and no repeat across laps mean that they must strictly alternate, whatever the
    // shuffle draws.
    const Player::Now now = player.now(random, MONDAY, slot * 5.0, UTC, fourSecondPasses);
    EXPECT_EQ(now.cue, slot * 5.0);
    EXPECT_NE(now.block->id, last);
    last = now.block->id;
  }

  // Fixes the language, locale and time zone, so the sample content does not depend on the machine
  // running the test.
  cal::UserOverride user({{"en"}, "en_US", "UTC"});
  const SignContent samples = SignContent::sample("en", MONDAY);
  Player one(1);
  Player two(1);
  std::vector<std::string> shown;
  for (double t = 0; t < 400; t += 0.5) {
    const auto a = one.now(samples, MONDAY, t, UTC, fourSecondPasses);
    const auto b = two.now(samples, MONDAY, t, UTC, fourSecondPasses);
    // Two players built with the same number must shuffle alike. Stopping at the first difference
    // avoids a failure for each of the 800 steps.
    ASSERT_EQ(a, b);
    if (shown.empty() || shown.back() != a.block->id) shown.push_back(a.block->id);
  }
  EXPECT_EQ(one.seq().size(), 12u);
  // A random source of ten seconds ends its key in "|10.0", so the two kinds of source do not
  // share a key.
  EXPECT_EQ(one.seqKey().substr(one.seqKey().size() - 3), "|10");
  // Ten-second slots alone would fill the 400 seconds with 40 blocks, so 30 leaves some room.
  EXPECT_GE(shown.size(), 30u);  // 10 seconds each, or one 4-second pass for sliding text
}

TEST(Player, ScheduleWindowsAndFallbacks) {
  // Day 1 is Monday. "ghost" comes first and covers the whole day, but its program is missing, so
  // it must not hide "day", which runs from 09:00 to 17:00.
  const Library library{{still("first"), still("b")},
                        {Program{"work", "W", {Slot{"b", 10, 1}}, std::nullopt}},
                        Schedule{Play::off(),
                                 {Entry{"ghost", {1}, 0, 1440, Play::program("missing")},
                                  Entry{"day", {1}, 540, 1020, Play::program("work")}}}};
  const SignContent content{library, Source::schedule(Play::block("b")), std::nullopt};
  Player player(1);
  // The start minute belongs to the window and the end minute does not. Outside it the library's
  // base, off, wins over the source's own block "b". The last step is the following Monday, where
  // "b" starts with a new cue.
  play(player, content,
       {{1, "", 0, MONDAY + 8 * 60 * MINUTE},
        {2, "b", 2, MONDAY + 9 * 60 * MINUTE},
        {3, "b", 2, MONDAY + 16 * 60 * MINUTE},
        {4, "", 0, MONDAY + 17 * 60 * MINUTE},
        {5, "b", 5, MONDAY + 7 * 24 * 60 * MINUTE + 10 * 60 * MINUTE}});

  Library missingBase = library;
  // A base naming a missing block falls back to the first block of the library; with no blocks at
  // all, as below, nothing is shown.
  missingBase.schedule = Schedule{Play::block("missing"), {}};
  Player fallback(1);
  play(fallback, SignContent{missingBase, Source::schedule(Play::off()), std::nullopt}, {{1, "first", 1}});

  Library empty{{}, {}, Schedule{Play::block("missing"), {}}};
  Player nothing(1);
  play(nothing, SignContent{empty, Source::schedule(Play::off()), std::nullopt}, {{1, "", 0}});
}

TEST(Player, NightDimming) {
  struct Case {
    Night night;
    int hour;
    int minute;
    double dim;
  };
  const Night late{true, 1320, 360, 0.3};
  // 22:00 to 06:00 crosses midnight, with 05:59 still dimmed and 06:00 not. An equal start and end
  // cover the whole day, so noon is dimmed for 600 to 600. A night that is switched off gives 1,
  // full brightness.
  const Case cases[] = {
      {late, 23, 0, 0.3},
      {late, 5, 59, 0.3},
      {late, 6, 0, 1},
      {late, 12, 0, 1},
      {{true, 600, 600, 0.3}, 12, 0, 0.3},
      {{false, 1320, 360, 0.3}, 23, 0, 1},
      {{true, 540, 1020, 0.5}, 9, 0, 0.5},
      {{true, 540, 1020, 0.5}, 17, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour * 100 + c.minute);
    Player player(1);
    const SignContent content{threeSlots(), Source::block("a"), c.night};
    EXPECT_EQ(player.now(content, MONDAY + (c.hour * 60 + c.minute) * MINUTE, 0, UTC, fourSecondPasses).dim,
              c.dim);
  }
  Player off(1);
  // Dimming does not depend on a block being shown: off at 23:00 still answers 0.3.
  EXPECT_EQ(off.now(SignContent{threeSlots(), Source::schedule(Play::off()), late}, MONDAY + 23 * 60 * MINUTE,
                    0, UTC, fourSecondPasses)
                .dim,
            0.3);
}

TEST(Player, ArrivalEffectOnTheCountdownsDay) {
  Block countdown = still("count", "snow");
  countdown.dday =
      Dday{true, "2025-12-25", 0, "d", false, "#fff", Arrive{false, "", "", EffectKey::Fireworks}};
  const SignContent content{Library{{countdown}, {}, std::nullopt}, Source::block("count"), std::nullopt};
  Player player(1);
  const double christmas = *UTC.date(2025, 12, 25);
  // One minute before the day begins the block's own effect holds; an hour into it the arrival
  // effect takes over, although `arrive.on` is false.
  EXPECT_EQ(player.now(content, christmas - MINUTE, 0, UTC, fourSecondPasses).block->effect.text(), "snow");
  EXPECT_EQ(player.now(content, christmas + 60 * MINUTE, 1, UTC, fourSecondPasses).block->effect.text(),
            "fireworks");
  // The change goes into the block of the answer; the caller's library keeps "snow".
  EXPECT_EQ(content.library.blocks[0].effect.text(), "snow");
}

// Slot times come from the user's documents: none of these may make a call run away.
TEST(Player, AdvanceStaysBoundedForDegenerateSlotsAndLongGaps) {
  struct Case {
    const char* name;
    double seconds;
    double passTime;
    double later;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"zero-second slots", 0, 4, 1e6},
      {"negative slots", -5, 4, 1e6},
      {"tiny slots", 1e-12, 4, 1e9},
      {"zero pass time", 1, 0, 1e9},
      {"unreadable pass time", 1, nan, 1e9},
      {"a very long gap", 10, 4, 1e15},
      {"beyond double precision", 10, 4, 1e300},
      {"infinite time", 10, 4, std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Library library = threeSlots(c.seconds);
    // The pass time matters for sliding slots alone, so one block has to slide for the zero and
    // NaN rows to have an effect.
    library.blocks[1].motion = TextMotion::Slide;
    Player player(1);
    const SignContent content{library, Source::program("p"), std::nullopt};
    const Player::PassTime pass = [&](const Block&) { return c.passTime; };
    player.now(content, MONDAY, 0, UTC, pass);
    const Player::Now now = player.now(content, MONDAY, c.later, UTC, pass);
    ASSERT_TRUE(now.block);
    EXPECT_LE(now.cue, c.later);
    // Equality is allowed: at 1e300 adding ten seconds gives the same double.
    EXPECT_GE(player.slotEnd(), player.cueAt());
    // The next frame goes on from there.
    EXPECT_TRUE(player.now(content, MONDAY, c.later, UTC, pass).block);
  }
}

TEST(Player, SkippedLapsKeepTheSlotArithmetic) {
  Player player(1);
  const SignContent content{threeSlots(), Source::program("p"), std::nullopt};
  // 3e10 seconds are exactly 1e9 laps of 30, so skipping them changes no position: 15 seconds into
  // the lap is "b" with its cue at 10, and 21 is "c" with its cue at 20.
  play(player, content,
       {{100, "a", 100}, {100 + 3e10 + 15, "b", 100 + 3e10 + 10}, {100 + 3e10 + 21, "c", 100 + 3e10 + 20}});

  // Zero-second slots each last the least slot time.
  Player zero(1);
  const SignContent instant{threeSlots(0), Source::program("p"), std::nullopt};
  // One and a half least slot times lie in the middle of the second slot.
  play(zero, instant, {{0, "a", 0}, {Player::MIN_SLOT_SECONDS * 1.5, "b", Player::MIN_SLOT_SECONDS}});
}

TEST(Player, AFreshPlayerStartsAgain) {
  const SignContent content{threeSlots(), Source::program("p"), std::nullopt};
  Player first(1);
  play(first, content, {{0, "a", 0}, {25, "c", 20}});
  Player fresh(1);
  // The first player was at "c" by this time; a new one takes its first call as the start of the
  // lap.
  play(fresh, content, {{25, "a", 25}});
  // A move to another source and back starts a new sequence with a new cue.
  play(first, SignContent{threeSlots(), Source::block("b"), std::nullopt}, {{26, "b", 26}});
  // Resuming would show "c" with cue 20; the program starts over at "a" with the time of this
  // call.
  play(first, content, {{27, "a", 27}});
}

// One player handed changing sources: its sequence key follows each of them (the key texts are
// kept between frames and must not go stale), and a frame with nothing to show clears the
// answer it is written into.
TEST(Player, TheSequenceKeyFollowsEveryChangeOfSource) {
  const Library library{{still("a"), still("b"), still("c")}, {}, std::nullopt};
  // The first row is repeated to check that an unchanged source keeps its key; the next rows
  // change one id or the seconds.
  const struct {
    Source source;
    std::string key;
  } cases[] = {
      {Source::random({"a", "b"}, 5), "random:a,b|5.0"},
      {Source::random({"a", "b"}, 5), "random:a,b|5.0"},
      {Source::random({"a", "c"}, 5), "random:a,c|5.0"},
      {Source::random({"a", "c"}, 7.5), "random:a,c|7.5"},
      {Source::random({"a", "b", "c"}, 10), "random:a,b,c|10.0"},
      {Source::sample("en"), "random:a,b,c|10"},
      {Source::block("b"), "block:b"},
      {Source::schedule(Play::off()), "off"},
  };
  Player player(1);
  // One answer object serves all rows, so a block left over from the row before would show up in
  // the last one, which is off.
  Player::Now into;
  double t = 0;
  for (const auto& c : cases) {
    const SignContent content{library, c.source, std::nullopt};
    player.now(content, MONDAY, t += 1, UTC, fourSecondPasses, into);
    EXPECT_EQ(player.seqKey(), c.key);
    EXPECT_EQ(into.block.has_value(), c.key != "off") << c.key;
  }
}

}  // namespace
}  // namespace marquo
