/*
 * Drives an engine through its content, options and hand-moved clocks, and checks the resolved
 * FrameState, the place and the clock instead of pixels. The time passed to state() is chosen by
 * each test, while mClocks->media moves the engine's own clock in seconds and mClocks->wall the
 * date in milliseconds. state() is not a plain read: it moves the player, the cue, the memo and
 * the battery reading on, so the order of calls and their times is part of each test. The battery
 * tests add a made-up power supply folder that they rewrite between calls.
 */
#include "engine/core/sign_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/engine/core/sign_engine_fixture.h"

namespace marquo {
namespace {

class SignEngineTest : public EngineTest {
 protected:
  void SetUp() override { makeIt(false); }
  // Asking moves playback on, so calls belong in order of time. With no block to show it gives the
  // id of a default Block.
  std::string shownAt(double t) { return mEngine->state(t, 800, 600, 1).block.value_or(Block()).id; }
};

TEST_F(SignEngineTest, StartsStoppedOnTheEnglishSamples) {
  EXPECT_FALSE(mEngine->running());
  EXPECT_EQ(mEngine->content().source, Source::sample("en"));
  EXPECT_EQ(mEngine->content().library.blocks.size(), 12u);
  EXPECT_FALSE(mEngine->showing());
}

TEST_F(SignEngineTest, PlacementCyclesThroughTheThreePlacesWithACrossFade) {
  setOption([](SignOptions& o) { o.places = true; });
  struct Case {
    double t;
    SignEngine::Place want;
  };
  // The place changes every 600 s, with a smoothstep fade from 1.5 s before to 1.5 s after. At 599
  // the mix is 0.5 / 3 of the way, eased to 0.0741, and alpha is 1 / 1.5 from the change, eased to
  // 0.7407. At 600 alpha touches 0 and now moves on, while was keeps the old place until 601.5. At
  // 1800 the third place gives way to the first. Negative and NaN times rest on the first place.
  const Case cases[] = {
      {0, {0, 0, 1, 1}},
      {598.4, {0, 0, 1, 1}},
      {599, {0, 0, 0.7407, 0.0741}},
      {600, {1, 0, 0, 0.5}},
      {601, {1, 0, 0.7407, 0.9259}},
      {601.5, {1, 1, 1, 1}},
      {1200, {2, 1, 0, 0.5}},
      {1800, {0, 2, 0, 0.5}},
      {-5, {0, 0, 1, 1}},
      {std::nan(""), {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const SignEngine::Place got = mEngine->place(c.t);
    EXPECT_EQ(got.now, c.want.now);
    EXPECT_EQ(got.was, c.want.was);
    // The wanted values are rounded to four decimals, so the tolerance is half a unit of the last
    // one.
    EXPECT_NEAR(got.alpha, c.want.alpha, 5e-5);
    EXPECT_NEAR(got.mix, c.want.mix, 5e-5);
  }
}

TEST_F(SignEngineTest, PinOrNoPlacesHoldTheSign) {
  setOption([](SignOptions& o) { o.placePin = 2; });
  EXPECT_EQ(mEngine->place(5), (SignEngine::Place{2, 2, 1, 1}));
  setOption([](SignOptions& o) { o.placePin.reset(); });
  // 600 and 1200 are the moments at which cycling would be halfway through a change.
  for (double t : {0.0, 600.0, 1200.0}) EXPECT_EQ(mEngine->place(t), (SignEngine::Place{0, 0, 1, 1}));
}

TEST_F(SignEngineTest, EvenPitchAndDeskRowsRoundTheDotSpacingToEvenPixels) {
  setOption([](SignOptions& o) { o.evenSteps = true; });
  FrameState st = mEngine->state(1, 1440, 900, 2);
  ASSERT_TRUE(st.even);
  // The spacing is in view units: 7.4419 * 1.075 * 2 (the scale) is 16 whole pixels.
  EXPECT_NEAR(*st.even, 16 / 1.075 / 2, 1e-9);
  EXPECT_EQ(st.look->pitch, st.even);

  setOption([](SignOptions& o) {
    o.evenSteps = false;
    o.deskRows = 210;
  });
  st = mEngine->state(2, 1920, 1080, 1);
  // Desk rows set the look's pitch but leave even empty, so the two must not be taken for one
  // another.
  EXPECT_FALSE(st.even);
  ASSERT_TRUE(st.look && st.look->pitch);
  EXPECT_NEAR(*st.look->pitch, 8 / 1.075, 1e-9);
  // Dots 8 pixels apart give 1080 / 8 = 135 rows, and 210 / 135 is 1.55556.
  EXPECT_NEAR(st.look->fxScale, 1.55556, 1e-5);
}

TEST_F(SignEngineTest, LookCarriesOptionsAndShrinksTheClockOffCentre) {
  setOption([](SignOptions& o) {
    o.clockScale = 0.8;
    o.mirror = true;
    o.lang = "de";
    o.dots = 4;
  });
  FrameState st = mEngine->state(1, 800, 600, 2);
  ASSERT_TRUE(st.block && st.look);
  EXPECT_EQ(st.look->block, *st.block);
  EXPECT_DOUBLE_EQ(st.look->clockScale, 0.8);
  EXPECT_TRUE(st.look->mirror);
  EXPECT_EQ(st.look->lang, "de");
  EXPECT_EQ(st.look->dots, 4);
  EXPECT_EQ(st.look->W, 800);
  EXPECT_EQ(st.look->scale, 2);
  EXPECT_FALSE(st.look->pitch);
  EXPECT_DOUBLE_EQ(st.now, mClocks->wall);
  // The time rises with the pin, to 3 and then 4, so neither state can be answered from the memo
  // of the one before.
  for (std::int64_t pin : {1, 2}) {
    setOption([pin](SignOptions& o) { o.placePin = pin; });
    st = mEngine->state(2 + static_cast<double>(pin), 800, 600, 2);
    EXPECT_EQ(st.look->place, pin);
    EXPECT_DOUBLE_EQ(st.look->clockScale, 0.8 * SignEngine::CORNER);
  }
}

// The fixed time is a starting point, not a frozen one: now is fixedNow plus 1000 ms for each
// second of t. state() counts from the t it is given, clock() from the engine's own time, which
// stays 0 until start().
TEST_F(SignEngineTest, AFixedTimeRunsWithTheEngineClock) {
  setOption([](SignOptions& o) { o.fixedNow = 1.0e12; });
  EXPECT_DOUBLE_EQ(mEngine->state(2.5, 800, 600, 1).now, 1.0e12 + 2500);
  SignEngine::Clock c = mEngine->clock();
  EXPECT_EQ(c.t, 0);  // stopped
  EXPECT_DOUBLE_EQ(c.now, 1.0e12);
  mEngine->start();
  mClocks->media += 4;
  c = mEngine->clock();
  EXPECT_DOUBLE_EQ(c.t, 4);
  EXPECT_DOUBLE_EQ(c.now, 1.0e12 + 4000);
  setOption([](SignOptions& o) { o.fixedNow.reset(); });
  EXPECT_DOUBLE_EQ(mEngine->clock().now, mClocks->wall);
}

TEST_F(SignEngineTest, TheMemoAnswersTheSameMomentAndSizeWithoutThePlayer) {
  mEngine->setContent(twoSlotContent());
  const FrameState first = mEngine->state(1, 800, 600, 1);
  mClocks->wall += 5000;  // a fresh resolution would read the new wall time
  EXPECT_EQ(mEngine->state(1, 800, 600, 1).now, first.now);
  EXPECT_EQ(mEngine->state(1, 800, 600, 2).now, first.now + 5000);  // another scale resolves afresh
  EXPECT_EQ(mEngine->state(1, 800, 600, 2).now, first.now + 5000);
}

TEST_F(SignEngineTest, AStateWithoutABlockIsNeverRemembered) {
  SignContent off;
  off.library.blocks = {stillBlock("a")};
  // The source names a block that the library does not hold, which leaves the state with neither
  // block nor look.
  off.source = Source::block("missing");
  mEngine->setContent(off);
  const FrameState first = mEngine->state(1, 800, 600, 1);
  EXPECT_FALSE(first.block);
  EXPECT_FALSE(first.look);
  EXPECT_FALSE(mEngine->showing());
  mClocks->wall += 1000;
  // Same moment and size as before, yet the wall time has moved on, so the state was resolved
  // again.
  EXPECT_EQ(mEngine->state(1, 800, 600, 1).now, first.now + 1000);
}

TEST_F(SignEngineTest, ContentWritersRestartPlaybackOnlyOnUnequalContent) {
  mEngine->setContent(twoSlotContent());
  EXPECT_EQ(shownAt(0), "a");
  EXPECT_EQ(shownAt(6), "b");
  mEngine->setContent(twoSlotContent());  // equal: the position is kept
  EXPECT_EQ(shownAt(7), "b");
  SignContent changed = twoSlotContent();
  changed.library.blocks[1].segments = {Segment("C", "#FFFFFF")};
  mEngine->setContent(changed);  // unequal: from the first slot again
  const FrameState st = mEngine->state(8, 800, 600, 1);
  EXPECT_EQ(st.block->id, "a");
  // Playback begins again at the first state asked for after the change, here 8, and not at the
  // moment of setContent().
  EXPECT_EQ(st.cue, 8);
  EXPECT_EQ(st.since, 8);
  EXPECT_EQ(mEngine->showing(), "a");
  EXPECT_EQ(mEngine->showingEffect(), EffectKey::None);
}

TEST_F(SignEngineTest, OptionsWritersRestartPlaybackOnlyOnANewSeed) {
  mEngine->setContent(twoSlotContent());
  EXPECT_EQ(shownAt(0), "a");
  EXPECT_EQ(shownAt(6), "b");
  setOption([](SignOptions& o) { o.unlit = 0.1; });
  EXPECT_EQ(shownAt(7), "b");
  setOption([](SignOptions& o) { o.seed = 99; });
  EXPECT_EQ(mEngine->player().seqKey(), "");  // a fresh player
  EXPECT_EQ(shownAt(8), "a");
  // The cue was set at 8 by the call above and holds as time goes on.
  EXPECT_EQ(mEngine->state(9, 800, 600, 1).cue, 8);
}

TEST_F(SignEngineTest, TheCueKeyMovesSinceOnBlockDotsRowsMirrorAndContent) {
  mEngine->setContent(twoSlotContent());
  EXPECT_EQ(mEngine->state(1, 800, 600, 1).since, 1);
  EXPECT_EQ(mEngine->state(2, 800, 600, 1).since, 1);
  EXPECT_EQ(mEngine->state(6, 800, 600, 1).since, 6);  // block b
  const std::function<void(SignOptions&)> changes[] = {[](SignOptions& o) { o.dots = 2; },
                                                       [](SignOptions& o) { o.deskRows = 210; },
                                                       [](SignOptions& o) { o.mirror = true; }};
  // The changes fall at 7, 8 and 9. Each moves since to the time of the next state, and the state
  // half a second later must keep it. After the loop t is 10, so t - 1 below is the last change,
  // at 9.
  double t = 7;
  for (const auto& change : changes) {
    setOption(change);
    EXPECT_EQ(mEngine->state(t, 800, 600, 1).since, t);
    EXPECT_EQ(mEngine->state(t + 0.5, 800, 600, 1).since, t);
    t += 1;
  }
  setOption([](SignOptions& o) { o.unlit = 0.2; });  // not part of the key
  EXPECT_EQ(mEngine->state(t, 800, 600, 1).since, t - 1);
  mEngine->restart();
  EXPECT_EQ(mEngine->state(t + 1, 800, 600, 1).since, t + 1);
}

TEST_F(SignEngineTest, StartRestartsPlaybackAndTheClockFromZero) {
  mEngine->setContent(twoSlotContent());
  mEngine->start();
  EXPECT_EQ(shownAt(mEngine->clock().t), "a");
  mClocks->media += 6;
  EXPECT_EQ(shownAt(mEngine->clock().t), "b");
  mEngine->start();  // already running: nothing changes
  EXPECT_DOUBLE_EQ(mEngine->clock().t, 6);
  mEngine->stop();
  EXPECT_EQ(mEngine->clock().t, 0);
  // Time that passes while the engine is stopped must not count: the next start() takes its zero
  // from the clock as it then stands.
  mClocks->media += 100;
  mEngine->start();
  EXPECT_EQ(mEngine->clock().t, 0);
  const FrameState st = mEngine->state(0, 800, 600, 1);
  EXPECT_EQ(st.block->id, "a");
  EXPECT_EQ(st.since, 0);
}

// Points the battery reader at a temporary folder holding one battery, BAT0. The root is shared by
// the whole process, so TearDown has to put the old one back; the process id in the folder's name
// keeps test processes running side by side apart.
class SignEngineBattery : public SignEngineTest {
 protected:
  void SetUp() override {
    SignEngineTest::SetUp();
    mRoot = std::filesystem::temp_directory_path() / ("engine-power-" + std::to_string(::getpid()));
    std::filesystem::create_directories(mRoot / "BAT0");
    mSaved = powerSupplyRoot();
    setPowerSupplyRoot(mRoot);
    // Written before the option is turned on, so that the first reading finds a battery.
    charge(50);
    setOption([](SignOptions& o) { o.battery = true; });
  }
  void TearDown() override {
    setPowerSupplyRoot(mSaved);
    std::filesystem::remove_all(mRoot);
  }
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the next state reads them.
  void charge(int percent) {
    std::ofstream(mRoot / "BAT0" / "type") << "Battery\n";
    std::ofstream(mRoot / "BAT0" / "status") << "Discharging\n";
    std::ofstream(mRoot / "BAT0" / "capacity") << percent << "\n";
  }
  // Levels run from 0 to 1, so -1 can stand for no battery. The look is used unchecked, which
  // needs content with a block to show.
  double levelAt(double t) {
    const auto battery = mEngine->state(t, 800, 600, 1).look->battery;
    return battery ? battery->level : -1;
  }
  std::filesystem::path mRoot;
  std::filesystem::path mSaved;
};

// The first reading, at 1, holds through 60.5 and is replaced at 61, a full 60 s later. The
// reading at 2 starts a new minute, so 62 is the next moment at which the removed battery is
// noticed.
TEST_F(SignEngineBattery, ReadsAtMostOnceAMinuteAndAfreshAfterARestart) {
  EXPECT_DOUBLE_EQ(levelAt(1), 0.5);
  charge(40);
  EXPECT_DOUBLE_EQ(levelAt(30), 0.5);
  EXPECT_DOUBLE_EQ(levelAt(60.5), 0.5);
  EXPECT_DOUBLE_EQ(levelAt(61), 0.4);
  charge(30);
  EXPECT_DOUBLE_EQ(levelAt(2), 0.3);  // the clock went back: the engine started again
  std::filesystem::remove_all(mRoot / "BAT0");
  EXPECT_DOUBLE_EQ(levelAt(62), -1);  // no battery any more
}

// Regression: a reading taken while the battery option was on stayed on the clock after the
// option was turned off.
TEST_F(SignEngineBattery, NoReadingShowsOnceTheBatteryOptionIsOff) {
  EXPECT_DOUBLE_EQ(levelAt(1), 0.5);
  setOption([](SignOptions& o) { o.battery = false; });
  EXPECT_DOUBLE_EQ(levelAt(2), -1);
  // Turned on again, the option shows a level at once, though only 2 s have passed since the first
  // reading.
  setOption([](SignOptions& o) { o.battery = true; });
  EXPECT_DOUBLE_EQ(levelAt(3), 0.5);
}

}  // namespace
}  // namespace marquo
