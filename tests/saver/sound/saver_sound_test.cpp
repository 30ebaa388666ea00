// The saver's sound on fake players and the manual loop: where and when each voice starts, how
// voices that go on or disappear are handled, when sound is wanted, and the log lines.
#include "saver/sound/saver_sound.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/fake_player.h"
#include "platform/audio/mixer_player.h"
#include "platform/audio/null_output.h"
#include "platform/log/log.h"
#include "platform/loop/manual_loop.h"
#include "saver/link/link.h"
#include "tests/temporary_folder.h"

namespace marquo {
namespace {

// `start` is on the scene's clock, the one `scene.t` gives, and `offset` is in seconds into the
// file; so with `t` at 100, a voice with start 97 and offset 0 is 3 s into its sound.
SkyVoice voice(int id, std::string file, double start, double offset, bool loop, double gain) {
  return SkyVoice{
      .id = id, .file = std::move(file), .start = start, .offset = offset, .loop = loop, .gain = gain};
}

// The sound under test reads the look, the scene and the voices from these fields through the
// callbacks of `parts()`. A test changes a field and then gives a tick, by `loop.advance` or by
// posting `Link::changed()`, to have it seen. Advancing the loop doesn't move `scene.t`, which
// stays at 100 unless a test moves it.
class SaverSoundTest : public ::testing::Test {
 protected:
  // The defaults make sound wanted: music on, the engine running and a sign on show. The device
  // clock is set to 50, apart from the scene's 100, so that a mix-up of the two clocks shows in
  // the start times.
  SaverSoundTest() {
    look.music = true;
    scene.running = true;
    scene.effect = EffectKey::Sky;
    scene.t = 100;
    scene.zone = "UTC";
    players.deviceTime = 50;
    // A length of -1 marks a sound whose file is in the bundle but which the fake players don't
    // know, so that it is found and yet can't be played.
    for (const auto& [name, seconds] : {std::pair<std::string, double>{"bed", 60},
                                        {"song", 20},
                                        {"thunder-1", 5},
                                        {"loop-short", 0.4},
                                        {"unplayable", -1}}) {
      std::ofstream(folder.path() / (name + ".m4a")) << "sound";
      if (seconds >= 0) players.add(name, seconds);
    }
  }

  // The callbacks hold `this`, so the sound must not outlive the fixture; each test keeps it as a
  // local.
  SaverSound::Parts parts() {
    return SaverSound::Parts{
        .loop = loop,
        .centre = centre,
        .look = [this] { return look; },
        .scene = [this] { return scene; },
        .engineRuns = [this] { return engineRuns; },
        .sounds = Bundle(folder.path()),
        .players = players.maker(),
        .seed =
            [this] {
              // Counts the schedulers made, since a seed is asked for with each new one.
              ++seeds;
              return 7u;
            },
        .step =
            [this](SkyMix&, const SkyMixInput& input) {
              // Stands in for the scheduler: it leaves the mix alone, notes what was asked and
              // answers with the voices the test has set.
              ++steps;
              asked.emplace(input);
              return voices;
            },
    };
  }

  testing::TemporaryFolder folder;
  loop::ManualLoop loop;
  loop::NotificationCentre centre;
  audio::FakePlayers players;
  SaverLook look;
  SaverSound::Scene scene;
  bool engineRuns = true;
  std::vector<SkyVoice> voices;
  int seeds = 0;
  int steps = 0;
  std::optional<SkyMixInput> asked;
};

// Each case has one voice and a sound of its own, with the scene at 100 s and the device at 50 s.
// A voice already begun is entered at its offset plus the time gone by, and a loop wraps that by
// the file's length.
TEST_F(SaverSoundTest, ANewVoiceStartsWhereAndWhenTheSchedulerSays) {
  struct Case {
    const char* what;
    SkyVoice voice;
    bool plays;
    audio::Repeat repeat;
    double position;
    std::optional<double> at;  // device time of a later start
    std::string line;          // the last log line
  };
  // Worked out: the bed is at 95 + 10 = 105 s, which wraps in 60 s to 45. The short loop is 0.7 s
  // in, which wraps in 0.4 s to 0.3. The thunder is 2.5 s ahead, so it waits at its offset 0.25
  // for device time 50 + 2.5 = 52.5. The 20 s song that began 30 s ago is already over, so no
  // voice line follows "play".
  const Case cases[] = {
      {"a loop that began 95 s ago with offset 10 in a 60 s file", voice(1, "bed", 5, 10, true, 0.5), true,
       audio::Repeat::Forever, 45, std::nullopt, "Marquo sound: in 1 bed at 5.00 (now 100.00) gain 0.500"},
      {"a one-shot that began 30 s ago in a 20 s file", voice(2, "song", 70, 0, false, 0.5), false,
       audio::Repeat::Once, 0, std::nullopt, "Marquo sound: play"},
      {"a one-shot that began 3 s ago", voice(3, "song", 97, 0, false, 0.25), true, audio::Repeat::Once, 3,
       std::nullopt, "Marquo sound: in 3 song at 97.00 (now 100.00) gain 0.250"},
      {"a start 2.5 s ahead", voice(1000004, "thunder-1", 102.5, 0.25, false, 0.8), true, audio::Repeat::Once,
       0.25, 52.5, "Marquo sound: in 1000004 thunder-1 at 102.50 (now 100.00) gain 0.800"},
      {"a loop shorter than a second, wrapped by its own length", voice(5, "loop-short", 99.3, 0, true, 1),
       true, audio::Repeat::Forever, 0.3, std::nullopt,
       "Marquo sound: in 5 loop-short at 99.30 (now 100.00) gain 1.000"},
      {"a sound the bundle does not hold", voice(6, "absent", 100, 0, true, 1), false, audio::Repeat::Once, 0,
       std::nullopt, "Marquo sound: missing absent"},
      {"a sound that cannot be played", voice(7, "unplayable", 100, 0, true, 1), false, audio::Repeat::Once,
       0, std::nullopt, "Marquo sound: missing unplayable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    voices = {c.voice};
    log::Capture capture;
    SaverSound sound(parts());
    sound.start(Preview::No);
    ASSERT_EQ(steps, 1) << "one tick at once";
    // The counter belongs to the fixture and would carry over into the next case.
    steps = 0;
    EXPECT_EQ(sound.sounding(), c.plays ? 1u : 0u);
    EXPECT_EQ(capture.messages().back(), c.line);
    // A voice that doesn't play has no player to look at, so its `repeat` and `position` in the
    // table are not checked.
    if (!c.plays) continue;
    auto record = players.last(c.voice.file);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->repeat, c.repeat);
    EXPECT_FLOAT_EQ(record->volume, static_cast<float>(c.voice.gain));
    EXPECT_FALSE(record->fade) << "a new voice's volume is set at once";
    EXPECT_NEAR(record->position, c.position, 1e-9);
    EXPECT_TRUE(record->played);
    // An empty `at` means the player was started at once, with no device time given.
    EXPECT_EQ(record->playedAt, c.at);
  }
}

// The values differ from the fixture's defaults where it matters, so a value fixed too early or
// left out would show. The look's `weatherSound` reaches the scheduler as `ambience`.
TEST_F(SaverSoundTest, TheSchedulerIsAskedWithTheLookAndTheEngineOfTheMoment) {
  look.weatherSound = true;
  look.volume = 0.8;
  scene.effect = EffectKey::Rain;
  scene.now = 1.7e12;
  SaverSound sound(parts());
  sound.start(Preview::No);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->t, 100);
  EXPECT_EQ(asked->now, 1.7e12);
  EXPECT_EQ(asked->zone, "UTC");
  EXPECT_EQ(asked->effect, std::optional<EffectKey>(EffectKey::Rain));
  EXPECT_TRUE(asked->music);
  EXPECT_TRUE(asked->ambience);
  EXPECT_EQ(asked->volume, 0.8);
}

// Voices are matched by id from one tick to the next. Voice 1 is still in the answer, so its
// player glides from 0.5 to 0.2 over one second, the length of a tick; voice 100 is no longer in
// it and is stopped.
TEST_F(SaverSoundTest, AVoiceThatGoesOnIsFadedAndAVoiceThatIsGoneIsStopped) {
  voices = {voice(1, "bed", 100, 0, true, 0.5), voice(100, "song", 100, 0, false, 0.3)};
  SaverSound sound(parts());
  sound.start(Preview::No);
  ASSERT_EQ(sound.sounding(), 2u);
  auto bed = players.last("bed");
  auto song = players.last("song");
  voices = {voice(1, "bed", 100, 0, true, 0.2)};
  // Captured from here on, so the log shows that the change of gain writes no line and the lost
  // voice writes one.
  log::Capture capture;
  loop.advance(1);
  EXPECT_EQ(players.madeOf("bed"), 1u) << "a voice that goes on keeps its player";
  EXPECT_FLOAT_EQ(bed->volume, 0.2f);
  EXPECT_EQ(bed->fade, std::optional<double>(1.0));
  EXPECT_TRUE(song->stopped);
  EXPECT_FALSE(bed->stopped);
  EXPECT_EQ(sound.sounding(), 1u);
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"Marquo sound: out 100"});
}

TEST_F(SaverSoundTest, SoundNotWantedStopsEveryPlayerOnceAndComesBackWithANewScheduler) {
  struct Silencer {
    const char* what;
    std::function<void(bool)> set;  // true silences, false undoes it
  };
  // The first silencer leaves music off when undone and turns on weather sounds instead, which
  // shows that either switch alone is enough for sound to be wanted.
  const Silencer silencers[] = {
      {"music and weather sounds switched off",
       [this](bool off) {
         look.music = false;
         look.weatherSound = !off;
       }},
      {"the engine stopped", [this](bool off) { scene.running = !off; }},
      {"no sign on show",
       [this](bool off) { scene.effect = off ? std::nullopt : std::optional<EffectKey>(EffectKey::Sky); }},
  };
  for (const Silencer& silencer : silencers) {
    SCOPED_TRACE(silencer.what);
    look.music = true;
    scene.running = true;
    scene.effect = EffectKey::Sky;
    seeds = 0;
    voices = {voice(1, "bed", 100, 0, true, 0.5)};
    log::Capture capture;
    SaverSound sound(parts());
    sound.start(Preview::No);
    auto bed = players.last("bed");
    silencer.set(true);
    // The post runs a tick without moving the loop, so the stop is seen before the next second is
    // due. It serves the two scene silencers as well, as the scene is read again on that tick.
    centre.post(Link::changed());  // the look's switches take effect at once
    EXPECT_TRUE(bed->stopped);
    EXPECT_EQ(sound.sounding(), 0u);
    // Three silent ticks: the clock goes on so that the sound can come back by itself, and the log
    // below holds a single "stop" for them all.
    loop.advance(3);
    EXPECT_TRUE(sound.started());
    silencer.set(false);
    loop.advance(1);
    EXPECT_EQ(sound.sounding(), 1u);
    EXPECT_EQ(seeds, 2) << "each sounding spell has its own scheduler";
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{"Marquo sound: play",
                                        "Marquo sound: in 1 bed at 100.00 (now 100.00) gain 0.500",
                                        "Marquo sound: stop", "Marquo sound: play",
                                        "Marquo sound: in 1 bed at 100.00 (now 100.00) gain 0.500"}));
  }
}

// A refused start must leave nothing behind: no timer, and no observation that would ask the
// scheduler when the link changes.
TEST_F(SaverSoundTest, StartsOnlyOnceOutsideThePreviewWhileTheEngineRuns) {
  SaverSound sound(parts());
  sound.start(Preview::Yes);
  engineRuns = false;
  sound.start(Preview::No);
  EXPECT_FALSE(sound.started());
  EXPECT_EQ(loop.armedTimers(), 0u);
  centre.post(Link::changed());
  EXPECT_EQ(steps, 0);

  engineRuns = true;
  sound.start(Preview::No);
  // A second start adds neither a tick nor an observer. With two observers, the post below would
  // bring `steps` to 3 rather than 2.
  sound.start(Preview::No);
  EXPECT_TRUE(sound.started());
  EXPECT_EQ(loop.armedTimers(), 1u);
  EXPECT_EQ(steps, 1);
  centre.post(Link::changed());
  EXPECT_EQ(steps, 2) << "one observation";
  loop.advance(3);
  EXPECT_EQ(steps, 5) << "one tick a second";
}

TEST_F(SaverSoundTest, StopEndsTheTickAndTheObservationAndLogsOnlyWhatSounded) {
  voices = {voice(1, "bed", 100, 0, true, 0.5)};
  log::Capture capture;
  SaverSound sound(parts());
  // Stopping before any start is allowed and writes nothing.
  sound.stop();
  EXPECT_TRUE(capture.messages().empty());
  sound.start(Preview::No);
  capture.clear();
  sound.stop();
  sound.stop();
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"Marquo sound: stop"});
  EXPECT_TRUE(players.last("bed")->stopped);
  EXPECT_EQ(loop.armedTimers(), 0u);
  centre.post(Link::changed());
  loop.advance(2);
  // The one step is the tick that `start` gave at once; neither the post nor the two seconds added
  // another.
  EXPECT_EQ(steps, 1);
}

// The second round must be answered from memory. That holds for a failure too: the unplayable
// sound gives 0 both times, but its player is asked for once.
TEST_F(SaverSoundTest, ASoundsLengthIsReadFromItsFileOnce) {
  SaverSound sound(parts());
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(sound.length("bed"), 60);
    EXPECT_EQ(sound.length("absent"), 0);
    EXPECT_EQ(sound.length("unplayable"), 0);
  }
  EXPECT_EQ(players.askedOf("bed"), 1u);
  EXPECT_EQ(players.askedOf("absent"), 0u) << "a sound the bundle lacks needs no player";
  EXPECT_EQ(players.askedOf("unplayable"), 1u);
}

TEST_F(SaverSoundTest, TheRealSchedulerSoundsTheSkyOnTheBundlesSounds) {
  for (std::string_view name : SkyMix::files()) {
    std::ofstream(folder.path() / (std::string(name) + ".m4a")) << "sound";
    players.add(std::string(name), 40);
  }
  look.weatherSound = true;
  SaverSound::Parts real = parts();
  // Without a `step` of the test's own, the sound uses the real scheduler.
  real.step = nullptr;
  log::Capture capture;
  SaverSound sound(std::move(real));
  sound.start(Preview::No);
  for (int second = 0; second < 5; ++second) {
    // The scene's clock is moved by hand along with the loop; otherwise each tick would ask for
    // the same moment.
    scene.t += 1;
    loop.advance(1);
  }
  EXPECT_GT(sound.sounding(), 0u);
  EXPECT_EQ(capture.messages().front(), "Marquo sound: play");
  for (const auto& record : players.made()) {
    if (record->played) {
      EXPECT_FALSE(record->stopped) << record->file;
    }
  }
  for (std::string_view name : SkyMix::files()) {
    // One request may go to reading the length and one to each player made; more would mean that
    // the length is read again.
    EXPECT_LE(players.askedOf(std::string(name)), 1u + players.madeOf(std::string(name))) << name;
  }
}

// The scheduler places the zones with the engine's resources handed in with the scene: where they
// put "UTC" south of the equator a clear January night has crickets; without, it has none.
TEST_F(SaverSoundTest, TheSchedulerReadsTheZonesOfTheEnginesResources) {
  for (std::string_view name : SkyMix::files()) {
    std::ofstream(folder.path() / (std::string(name) + ".m4a")) << "sound";
    players.add(std::string(name), 40);
  }
  std::ofstream(folder.path() / "zones.json") << R"({"UTC": [-40, 0]})";
  // Music is off, so that the players made come from the weather sounds.
  look.music = false;
  look.weatherSound = true;
  scene.now = 1704927600000.0;  // 2024-01-10 23:00 UTC
  WeatherPlan clear(WeatherKind::clear, std::nullopt, -1000000);
  clear.bolt = false;
  scene.weather = clear;
  struct Case {
    const char* what;
    std::shared_ptr<const Resources> resources;
    bool crickets;
  };
  const Case cases[] = {{"south", Resources::of(Bundle(folder.path())), true}, {"none", nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.resources = c.resources;
    // The fake players keep their records from one case to the next, so the crickets are judged by
    // the increase: the "none" case must add no player to those of "south".
    const std::size_t before = players.madeOf("crickets");
    SaverSound::Parts real = parts();
    real.step = nullptr;
    SaverSound sound(std::move(real));
    sound.start(Preview::No);
    EXPECT_EQ(players.madeOf("crickets") > before, c.crickets);
  }
}

TEST_F(SaverSoundTest, TheBundlesSoundsAreHeardThroughTheMixer) {
  auto output = std::make_shared<audio::NullOutput>(48000, 2);
  look.weatherSound = true;
  look.volume = 1;
  SaverSound::Parts real = parts();
  real.step = nullptr;
  real.sounds = Bundle(std::filesystem::path(MARQUO_BUNDLE_RESOURCES));
  // The lambda holds the output by value, so that the voices mix into the same output the test
  // renders from.
  real.players = [output](const std::filesystem::path& file) -> std::unique_ptr<audio::Player> {
    return audio::MixerPlayer::open(file, output);
  };
  log::Capture capture;
  SaverSound sound(std::move(real));
  sound.start(Preview::No);
  ASSERT_GT(sound.sounding(), 0u);
  // A "missing" line would mean that a sound the scheduler chose isn't in the built bundle or
  // can't be opened.
  for (const std::string& line : capture.messages())
    EXPECT_EQ(line.find("missing"), std::string::npos) << line;
  const std::vector<float> heard = output->render(48000);
  double energy = 0;
  // Squares are summed because samples swing both ways about zero and a plain sum could cancel
  // out.
  for (float sample : heard) energy += static_cast<double>(sample) * static_cast<double>(sample);
  EXPECT_GT(energy, 0);
  sound.stop();
  // The samples are compared with exact zero: after `stop` no tail of a voice may be left in the
  // mix.
  for (float sample : output->render(480)) ASSERT_EQ(sample, 0.f) << "stopped voices are silent";
}

}  // namespace
}  // namespace marquo
