// The sky gradient drawn by its field picture on the real GPU layer, from the uniforms the sky
// effect fills at several moments of one day in one place.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/effects/sky/sky_colors.h"
#include "engine/effects/sky/solar.h"
#include "tests/engine/effects/field_gpu.h"
#include "tests/engine/text/bundled_resources.h"

namespace marquo {
namespace {

constexpr int W = 160, H = 100;
constexpr const char* CALL =
    "skyGradient(p, field.size, field.v0, field.v1, field.c0, field.c1, field.c2, field.c3, field.c4)";

struct Picture {
  std::vector<float> pixels;
  std::array<double, 3> at(int x, int y) const {
    const auto i = static_cast<std::size_t>((y * W + x) * 4);
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  double alpha(int x, int y) const { return pixels[static_cast<std::size_t>((y * W + x) * 4 + 3)]; }
};

double lum(const std::array<double, 3>& c) {
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

// Midsummer in Berlin (two hours ahead of GMT): the sun rises before five and sets after nine.
struct Day {
  double midnightMs;
  SkyDay facts;
};

Day midsummer() {
  using namespace std::chrono;
  const double days = static_cast<double>(sys_days{year{2026} / June / 21}.time_since_epoch().count());
  const double midnight = days * 86400000.0;
  return {midnight, Sky::day(midnight + 43200000.0, 120, "Europe/Berlin", builtResources().zones())};
}

Picture skyAt(const Day& day, double seconds, const Effects::TextRoom* room = nullptr) {
  Geo geo;
  geo.room = room;
  geo.w = W;
  geo.h = H;
  geo.ar = 0.6;
  const Wall wall{.wall0 = day.midnightMs + seconds * 1000, .run = 1};
  const FieldUniforms u = Effects::sky().field(geo, 0, wall, day.facts);
  return {testing::drawField("effects_sky.glsl", CALL, u, W, H)};
}

TEST(GpuSkyGradient, ColourFollowsTheDay) {
  const Day day = midsummer();
  ASSERT_EQ(day.facts.polar, 0);
  ASSERT_LT(day.facts.rise, 5 * 3600);
  ASSERT_GT(day.facts.set, 21 * 3600);
  const Picture night = skyAt(day, 1.5 * 3600);
  const Picture dawn = skyAt(day, day.facts.rise - 360);  // the morning's dusk light at its height
  const Picture noon = skyAt(day, day.facts.noon);
  const Picture dusk = skyAt(day, day.facts.set + 360);
  ASSERT_FALSE(noon.pixels.empty());

  const auto& G = Effects::G();
  // At noon and in the night: the top and horizon colours of the day or the night, shading
  // evenly from top to bottom.
  for (const auto& [picture, top, hor] :
       {std::tuple{&noon, G.dayTop, G.dayHor}, std::tuple{&night, G.nightTop, G.nightHor}}) {
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(picture->at(W / 2, 0)[c], top[c], 0.01) << c;
      EXPECT_NEAR(picture->at(W / 2, H - 1)[c], hor[c], 0.02) << c;
    }
    for (int y = 1; y < H; ++y)
      EXPECT_GE(lum(picture->at(W / 3, y)), lum(picture->at(W / 3, y - 1)) - 1e-6) << y;
    EXPECT_EQ(picture->alpha(0, 0), 1);
  }
  // Noon is blue and the night dark; dawn and dusk are lit, purple above and warm below.
  const auto mid = [](const Picture& p) { return lum(p.at(W / 2, H / 2)); };
  EXPECT_GT(mid(noon), 2 * mid(night));
  EXPECT_GT(mid(dusk), mid(night));
  EXPECT_GT(mid(dawn), mid(night));
  EXPECT_GT(noon.at(W / 2, H - 1)[2], 2 * noon.at(W / 2, H - 1)[0]);
  // Sunrise and sunset light warm the horizon where the sun is: at the left edge in the morning
  // and at the right edge in the evening, redder than at noon.
  const auto warmth = [](const Picture& p, int x) {
    const auto c = p.at(x, H - 1);
    return c[0] - c[2];
  };
  EXPECT_GT(warmth(dawn, 0), warmth(dawn, W - 1) + 0.05);
  EXPECT_GT(warmth(dusk, W - 1), warmth(dusk, 0) + 0.05);
  EXPECT_GT(warmth(dusk, W - 1), warmth(noon, W - 1) + 0.1);
}

TEST(GpuSkyGradient, SkyIsDeeperBehindTheTextBand) {
  const Day day = midsummer();
  const Picture open = skyAt(day, day.facts.noon);
  Effects::TextRoom room;
  room.band = Effects::Band{.y = 0.5, .size = 0.4, .x = 0.5, .half = 0.3};
  const Picture banded = skyAt(day, day.facts.noon, &room);
  ASSERT_FALSE(banded.pixels.empty());
  EXPECT_LT(lum(banded.at(W / 2, H / 2)), 0.9 * lum(open.at(W / 2, H / 2)));
  // Far from the band the sky is as before.
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(banded.at(W / 2, 0)[c], open.at(W / 2, 0)[c], 0.005);
}

}  // namespace
}  // namespace marquo
