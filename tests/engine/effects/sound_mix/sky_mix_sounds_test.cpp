// The sound files the scheduler can name are in the bundle, decode, and sound; the beds wrap
// from their end to their start without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/effects/sound_mix/sky_mix.h"
#include "platform/audio/decode.h"
#include "platform/resources/bundle.h"

namespace marquo {
namespace {

double rms(const audio::Pcm& pcm) {
  double sum = 0;
  for (float x : pcm.samples) {
    double v = x;
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, pcm.samples.size())));
}

// The roughness of the three frames ending at `end` (wrapping), from the second difference of
// the first channel: a step at a seam stands out above the loop's ordinary roughness.
double roughness(const audio::Pcm& pcm, std::size_t end) {
  std::size_t n = pcm.frames(), c = static_cast<std::size_t>(pcm.channels);
  auto at = [&](std::size_t i) { return static_cast<double>(pcm.samples[(i % n) * c]); };
  double sum = 0;
  for (std::size_t i = end + n - 3; i < end + n; ++i) {
    double d = at(i) - 2 * at(i - 1) + at(i - 2);
    sum += d * d;
  }
  return sum;
}

// The root mean square of `length` frames ending at `end` (wrapping), all channels.
double level(const audio::Pcm& pcm, std::size_t end, std::size_t length) {
  std::size_t n = pcm.frames(), c = static_cast<std::size_t>(pcm.channels);
  double sum = 0;
  for (std::size_t i = end + n - length; i < end + n; ++i)
    for (std::size_t k = 0; k < c; ++k) {
      double v = pcm.samples[(i % n) * c + k];
      sum += v * v;
    }
  return std::sqrt(sum / static_cast<double>(length * c));
}

TEST(SkyMixSounds, EveryNamedSoundIsInTheBundleAndDecodes) {
  Bundle bundle{std::filesystem::path(MARQUO_BUNDLE_RESOURCES)};
  std::vector<std::string_view> names = SkyMix::files();
  EXPECT_EQ(names.size(), 22u + 5u + 4u);
  for (std::string_view name : names) {
    SCOPED_TRACE(std::string(name));
    auto file = bundle.find(name, "m4a");
    ASSERT_TRUE(file);
    auto pcm = audio::decodeFile(*file);
    ASSERT_TRUE(pcm);
    EXPECT_GE(pcm->seconds(), 5);
    EXPECT_GT(rms(*pcm), 0.01);  // not silent
    float peak = 0;
    for (float x : pcm->samples) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, 1.0f);
    // Music outlasts its cross-fade with room to spare.
    bool bed =
        std::find(SkyMixTables::BEDS.begin(), SkyMixTables::BEDS.end(), name) != SkyMixTables::BEDS.end();
    if (!bed && name.substr(0, 7) != "thunder") {
      EXPECT_GE(pcm->seconds(), 4 * SkyMix::XF);
    }
  }
}

TEST(SkyMixSounds, BedsLoopWithoutASeam) {
  Bundle bundle{std::filesystem::path(MARQUO_BUNDLE_RESOURCES)};
  for (std::string_view name : SkyMixTables::BEDS) {
    SCOPED_TRACE(std::string(name));
    auto file = bundle.find(name, "m4a");
    ASSERT_TRUE(file);
    auto pcm = audio::decodeFile(*file);
    ASSERT_TRUE(pcm);
    // A whole number of AAC frames: the decoder hands back exactly the loop, no padding.
    EXPECT_EQ(pcm->frames() % 1024, 0u);
    std::vector<double> ordinary;
    for (std::size_t end = 3; end + 3 < pcm->frames(); end += 7) ordinary.push_back(roughness(*pcm, end));
    std::sort(ordinary.begin(), ordinary.end());
    double high = ordinary[ordinary.size() * 99 / 100];
    EXPECT_LE(roughness(*pcm, pcm->frames() + 1), high);  // the frames across the seam
    // Nor does the loop dip: the half second across the seam is as full as the loop's quieter
    // half seconds.
    std::vector<double> loudness;
    std::size_t half = static_cast<std::size_t>(pcm->rate / 2);
    for (std::size_t end = half; end < pcm->frames(); end += half / 4)
      loudness.push_back(level(*pcm, end, half));
    std::sort(loudness.begin(), loudness.end());
    EXPECT_GE(level(*pcm, pcm->frames() + half / 2, half), 0.5 * loudness[loudness.size() / 20]);
  }
}

}  // namespace
}  // namespace marquo
