#include "platform/audio/decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/log/log.h"

namespace marquo {
namespace {

class AudioDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    mFolder = std::filesystem::temp_directory_path() /
              ("marquo-decode-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(mFolder);
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }

  // A 16-bit PCM WAV file whose left channel counts up and right channel counts down.
  std::filesystem::path writeWav(int rate, std::uint32_t frames) {
    std::filesystem::path file = mFolder / "ramp.wav";
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t bytes = frames * 4;
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
      u16(static_cast<std::uint16_t>(i * 16));
      u16(static_cast<std::uint16_t>(-static_cast<std::int32_t>(i * 16)));
    }
    return file;
  }

  std::filesystem::path mFolder;
};

TEST_F(AudioDecode, ReadsEveryFrameAsInterleavedFloats) {
  auto pcm = audio::decodeFile(writeWav(8000, 1000));
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->rate, 8000);
  EXPECT_EQ(pcm->channels, 2);
  ASSERT_EQ(pcm->frames(), 1000u);
  EXPECT_DOUBLE_EQ(pcm->seconds(), 0.125);
  for (std::size_t i : {0u, 1u, 500u, 999u}) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(pcm->samples[2 * i], static_cast<float>(i * 16) / 32768.f);
    EXPECT_FLOAT_EQ(pcm->samples[2 * i + 1], -static_cast<float>(i * 16) / 32768.f);
  }
}

TEST_F(AudioDecode, MissingAndUnreadableFilesGiveNothingAndALogLine) {
  std::filesystem::path junk = mFolder / "junk.m4a";
  std::ofstream(junk) << "this is not a sound";
  for (const std::filesystem::path& file : {mFolder / "absent.m4a", junk}) {
    SCOPED_TRACE(file.string());
    log::Capture capture;
    EXPECT_FALSE(audio::decodeFile(file));
    ASSERT_FALSE(capture.messages().empty());
    EXPECT_NE(capture.messages().front().find(file.string()), std::string::npos);
  }
}

// The encoder pads the last AAC frame; the padding would be heard as a gap each time a loop
// comes round. A file of whole AAC frames has no padding, and its container's length, kept in
// milliseconds, falls a little short of its true end: that must not cut the loop.
TEST_F(AudioDecode, AnAacFileDecodesToItsTrueLengthWithoutItsPadding) {
  const struct {
    std::filesystem::path file;
    std::size_t frames;
  } cases[] = {
      {std::filesystem::path(MARQUO_BINARY_DIR) / "fixtures/audio/one_second.m4a", 48000},
      {std::filesystem::path(MARQUO_BUNDLE_RESOURCES) / "crickets.m4a", 562 * 1024},  // 12 s in whole frames
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    auto pcm = audio::decodeFile(c.file);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->rate, 48000);
    EXPECT_EQ(pcm->frames(), c.frames);
  }
}

// Regression: a stream whose channel count changes part-way was converted with the first
// layout, so the resampler read planes the later frames lack and the process crashed.
TEST_F(AudioDecode, AStreamWhoseChannelsChangeGivesNothingAndALogLine) {
  const std::filesystem::path file =
      std::filesystem::path(MARQUO_BINARY_DIR) / "fixtures/audio/channels_change.aac";
  ASSERT_TRUE(std::filesystem::exists(file));
  log::Capture capture;
  EXPECT_FALSE(audio::decodeFile(file));
  ASSERT_FALSE(capture.messages().empty());
  EXPECT_NE(capture.messages().back().find("changed"), std::string::npos);
  EXPECT_NE(capture.messages().back().find(file.string()), std::string::npos);
}

}  // namespace
}  // namespace marquo
