/*
 * Checks the mixer's timing and levels frame by frame, without a sound device. Calling render on
 * the null output returns the mixed interleaved stereo and moves the mixer's clock by the same
 * number of frames, so a test decides how much time passes by how much it renders. Voices are
 * added, given a repeat, volume or position where needed, and started at a clock time or, with
 * nullopt, at once. The last test goes through a player and a bundled file instead of built
 * samples.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/audio/mixer_player.h"
#include "platform/audio/null_output.h"

namespace marquo {
namespace {

constexpr int RATE = 8000;

std::shared_ptr<const audio::Pcm> constant(float value, std::size_t frames, int rate = RATE) {
  auto pcm = std::make_shared<audio::Pcm>();
  pcm->rate = rate;
  pcm->channels = 1;
  pcm->samples.assign(frames, value);
  return pcm;
}

// The first frame whose left channel is not silent, from `from` on.
std::size_t firstHeard(const std::vector<float>& stereo, std::size_t from = 0) {
  for (std::size_t frame = from; 2 * frame < stereo.size(); ++frame) {
    if (stereo[2 * frame] != 0.f) return frame;
  }
  // The frame count, one past the last frame, stands for silence to the end.
  return stereo.size() / 2;
}

TEST(AudioMixer, VoicesStartedHalfASecondApartOnTheDeviceClockSoundHalfASecondApart) {
  audio::NullOutput output(RATE, 2);
  audio::Mixer& mixer = output.mixer();
  output.render(1000);  // the clock is not at zero when the voices are asked for
  ASSERT_DOUBLE_EQ(mixer.seconds(), 0.125);
  auto first = mixer.add(constant(0.25f, 100));
  auto second = mixer.add(constant(0.5f, 100));
  // 0.25 s is device frame 2000; rendering resumes at device frame 1000, so the sound begins at
  // index 1000 of the result.
  mixer.start(first, 0.25);
  mixer.start(second, 0.75);
  std::vector<float> mixed = output.render(RATE);  // device frames 1000 to 8999
  EXPECT_EQ(firstHeard(mixed), 1000u);             // device frame 2000
  // The search starts at 1100 because the first voice fills indices 1000 to 1099.
  EXPECT_EQ(firstHeard(mixed, 1100), 5000u);       // device frame 6000: 4000 frames on
  EXPECT_FLOAT_EQ(mixed[2 * 1000], 0.25f);
  EXPECT_FLOAT_EQ(mixed[2 * 1000 + 1], 0.25f);  // a mono sound sounds on both channels
  EXPECT_FLOAT_EQ(mixed[2 * 5099], 0.5f);
  EXPECT_FLOAT_EQ(mixed[2 * 5100], 0.f);  // a sound played once ends with its last frame
  EXPECT_FALSE(mixer.sounding(first));
  EXPECT_DOUBLE_EQ(mixer.seconds(), 9000.0 / RATE);
}

TEST(AudioMixer, AFadeMovesLinearlyAndReachesItsVolume) {
  audio::NullOutput output(RATE, 2);
  audio::Mixer& mixer = output.mixer();
  auto voice = mixer.add(constant(0.8f, 100));
  mixer.setRepeat(voice, audio::Repeat::Forever);
  mixer.setVolume(voice, 0.f, 0);
  mixer.start(voice, std::nullopt);
  output.render(10);
  mixer.setVolume(voice, 1.f, 0.25);  // 2000 frames
  std::vector<float> mixed = output.render(4000);
  EXPECT_FLOAT_EQ(mixed[0], 0.f);
  // Halfway through the 2000-frame fade the volume is 0.5, and 0.8 * 0.5 = 0.4; at 1500 it is
  // 0.75, hence 0.6.
  EXPECT_NEAR(mixed[2 * 1000], 0.4f, 1e-4f);
  EXPECT_NEAR(mixed[2 * 1500], 0.6f, 1e-4f);
  for (std::size_t frame : {2000u, 2001u, 3999u}) EXPECT_FLOAT_EQ(mixed[2 * frame], 0.8f) << frame;
  mixer.setVolume(voice, 0.25f, 0);
  EXPECT_FLOAT_EQ(output.render(1)[0], 0.2f);
}

TEST(AudioMixer, ALoopGoesFromItsLastFrameStraightToItsFirst) {
  audio::NullOutput output(RATE, 2);
  audio::Mixer& mixer = output.mixer();
  auto ramp = std::make_shared<audio::Pcm>();
  ramp->rate = RATE;
  ramp->channels = 2;
  for (int i = 0; i < 100; ++i) {
    ramp->samples.push_back(static_cast<float>(i + 1) / 128.f);
    ramp->samples.push_back(-static_cast<float>(i + 1) / 128.f);
  }
  auto voice = mixer.add(ramp);
  mixer.setRepeat(voice, audio::Repeat::Forever);
  mixer.setPosition(voice, 90.0 / RATE);
  mixer.start(voice, std::nullopt);
  std::vector<float> mixed = output.render(350);
  for (std::size_t frame = 0; frame < 350; ++frame) {
    // Playback starts at loop frame 90: output frame 9 holds the loop's last value, 100/128, and
    // frame 10 its first, 1/128, with no gap between.
    const float expected = static_cast<float>((frame + 90) % 100 + 1) / 128.f;
    ASSERT_FLOAT_EQ(mixed[2 * frame], expected) << frame;
    ASSERT_FLOAT_EQ(mixed[2 * frame + 1], -expected) << frame;
  }
  EXPECT_DOUBLE_EQ(mixer.position(voice), 40.0 / RATE);  // 440 frames into a 100-frame loop
  EXPECT_TRUE(mixer.sounding(voice));
}

TEST(AudioMixer, ASoundOfHalfTheDeviceRateLastsTwiceAsManyFrames) {
  audio::NullOutput output(RATE, 2);
  auto voice = output.mixer().add(constant(0.5f, 100, RATE / 2));
  output.mixer().start(voice, std::nullopt);
  // 100 frames at 4000 Hz last 25 ms, which is 200 device frames, so silence runs from index 200
  // to the end at 400.
  std::vector<float> mixed = output.render(400);
  EXPECT_FLOAT_EQ(mixed[2 * 197], 0.5f);
  EXPECT_EQ(firstHeard(mixed, 200), 400u);
}

TEST(AudioMixer, ABundleSoundPlaysThroughAPlayerAndLoopsRoundItsEnd) {
  const std::filesystem::path file = std::filesystem::path(MARQUO_BUNDLE_RESOURCES) / "sky-rain-evening.m4a";
  ASSERT_TRUE(std::filesystem::exists(file));
  auto output = std::make_shared<audio::NullOutput>(48000, 2);
  auto player = audio::MixerPlayer::open(file, output);
  ASSERT_TRUE(player);
  EXPECT_DOUBLE_EQ(player->duration(), 40.0);  // the encoder's end padding is not heard
  player->setRepeat(audio::Repeat::Forever);
  player->setCurrentTime(39.99);
  player->playAt(player->deviceCurrentTime() + 0.01);
  std::vector<float> mixed = output->render(4800);
  EXPECT_EQ(firstHeard(mixed), 480u);
  // The sound starts at frame 480, which leaves 4320 frames or 0.09 s; 39.99 + 0.09 = 40.08, which
  // wraps at 40 to 0.08.
  EXPECT_NEAR(player->currentTime(), 0.08, 1e-9);  // looped round its end
  player->stop();
  EXPECT_EQ(firstHeard(output->render(480)), 480u);
}

}  // namespace
}  // namespace marquo
