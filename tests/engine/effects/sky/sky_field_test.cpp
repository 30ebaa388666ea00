// The sky gradient's uniform block through the day, with the text band and under the weather.
#include "engine/effects/sky/sky_field.h"

#include <gtest/gtest.h>

#include "engine/effects/particles.h"
#include "engine/effects/sky/sky_colors.h"
#include "engine/effects/sky/sky_weather.h"
#include "engine/effects/sprites.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::canvas;

double S(double u) {
  const double c = std::clamp(u, 0.0, 1.0);
  return c * c * (3 - 2 * c);
}

void expectRgb(const Float4& got, const Double3& want, const char* what) {
  SCOPED_TRACE(what);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-6) << c;
}

const SkyDay DAY{};  // 06:00 to 18:00, noon at 12:00
Wall at(double seconds) {
  return Wall{.wall0 = seconds * 1000, .run = 1};
}

TEST(SkyField, NoonNightAndJustAfterSunset) {
  const Geo geo = canvas(800, 500);
  const auto& G = Effects::G();

  const FieldUniforms noon = Effects::skyField(geo, 0, at(43200), DAY, &Weather::layer());
  EXPECT_EQ(noon.kind, 3);
  EXPECT_EQ(noon.pad, 0);
  EXPECT_EQ(noon.size, (std::array<float, 2>{800, 500}));
  EXPECT_EQ(noon.c0, Effects::rgba(G.dayTop, 0));
  EXPECT_EQ(noon.c1, Effects::rgba(G.dayHor, 0));
  EXPECT_EQ(noon.v0, (Float4{0, 0, 400, 110}));  // no dusk, no dark, the sun half way, 0.22 h
  EXPECT_EQ(noon.v1, Float4{});
  EXPECT_EQ(noon.c2, Float4{});
  EXPECT_EQ(noon.c3, Float4{});
  EXPECT_EQ(noon.c4, Float4{});

  const FieldUniforms night = Effects::skyField(geo, 0, at(3 * 3600), DAY, &Weather::layer());
  expectRgb(night.c0, G.nightTop, "night top");
  expectRgb(night.c1, G.nightHor, "night horizon");

  // Six minutes after sunset the dusk weight peaks: the top leans 80 % toward the dusk colour.
  const double t = 30;
  const FieldUniforms dusk = Effects::skyField(geo, t, at(64800 + 360 - t), DAY, &Weather::layer());
  const double day = 1 - S(26.0 / 60);
  const Double3 top = mix3(mix3(G.nightTop, G.dayTop, day), G.duskTop, 0.8);
  expectRgb(dusk.c0, top, "dusk top");
  expectRgb(dusk.c1, mix3(mix3(G.nightHor, G.dayHor, day), top, 0.6), "dusk horizon");
  EXPECT_NEAR(dusk.v0[0], 1, 1e-6);
  EXPECT_NEAR(dusk.v0[1], S(11.0 / 45), 1e-6);
  EXPECT_EQ(dusk.v0[2], 800);  // the sun's share is clamped at the end of the day
}

TEST(SkyField, TextBandIsCarriedInPixels) {
  Effects::TextRoom room;
  room.band = Effects::Band{.y = 0.5, .size = 0.3, .x = 0.45, .half = 0.4};
  Geo geo = canvas(800, 500);
  geo.room = &room;
  const FieldUniforms u = Effects::skyField(geo, 0, std::nullopt, std::nullopt, &Weather::layer());
  EXPECT_EQ(u.c0[3], 250);
  EXPECT_EQ(u.c1[3], 1);
  EXPECT_EQ(u.c4, (Float4{360, 320, 0, 0}));
  EXPECT_FLOAT_EQ(u.v0[3], static_cast<float>(0.22 * 500 * 0.3));
}

// Ground colours that show the weights they were given: top (w cloudy, day, moon).
Weather::Layer groundLayer() {
  Weather::Layer layer;
  layer.kinds = [] { return std::vector<Kind>(Weather::LAYER_KINDS, Effects::dot(16)); };
  layer.build = [](const Geo&, const Baked&, int, const WeatherPlan&, const Weather::SkyInputs&) {
    return Weather::Built{{}, {}, {}, [](double, double, double) { return 0.0; }};
  };
  layer.snap = [](const Geo&, double x, double y) { return Double2{x, y}; };
  layer.ground = [](const std::array<double, 8>& w, double day, double moon) {
    return Weather::Ground{{w[2], day, moon}, {0.5, 0.25, 0.125}};
  };
  return layer;
}

TEST(SkyField, WeatherTakesGroundColoursGreysDuskAndVeilsTheBody) {
  const Weather::Layer layer = groundLayer();
  Geo geo = canvas(800, 500);
  {
    // Full rain at noon: no dusk, so no grey-out; the sun veiled a little.
    geo.wx = WeatherPlan(WeatherKind::rain, std::nullopt, -1000000);
    const FieldUniforms u = Effects::skyField(geo, 0, at(43200), DAY, &layer);
    expectRgb(u.c0, {0, 1, 0}, "ground top");
    expectRgb(u.c1, {0.5, 0.25, 0.125}, "ground horizon");
    EXPECT_EQ(u.v1, (Float4{1, 0, 0, 0}));
    EXPECT_NEAR(u.c2[0], 0.14, 1e-6);
    EXPECT_NEAR(u.c2[1], 0.6, 1e-6);
    EXPECT_NEAR(u.c2[2], 0.28, 1e-6);
    EXPECT_EQ(u.c2[3], 1);
    EXPECT_NEAR(u.c3[0], 400, 1e-3);
    EXPECT_NEAR(u.c3[1], 50, 1e-3);
    EXPECT_NEAR(u.c3[2], 0.012, 1e-6);
    EXPECT_EQ(u.c3[3], 1);
  }
  {
    // Full snow at full dusk greys 75 %; it started 450 s ago, so the snow line is half grown.
    geo.wx = WeatherPlan(WeatherKind::snow, WeatherKind::clear, 0);
    const double t = 450;
    const FieldUniforms u = Effects::skyField(geo, t, at(64800 + 360 - t), DAY, &layer);
    const double day = 1 - S(26.0 / 60);
    const Double3 gTop{0, day, 0};
    const double l = 0.7152 * day;
    const Double3 top = mix3(gTop, {0.86 * l, 0.95 * l, 1.12 * l}, 0.75);
    expectRgb(u.c0, top, "greyed top");
    const Double3 gHor{0.5, 0.25, 0.125};
    const double lh = 0.2126 * 0.5 + 0.7152 * 0.25 + 0.0722 * 0.125;
    expectRgb(u.c1, mix3(mix3(gHor, {0.86 * lh, 0.95 * lh, 1.12 * lh}, 0.75), top, 0.6), "greyed horizon");
    EXPECT_NEAR(u.v1[2], 0.06 * 500 * (0.55 + 0.45 * 0.5), 1e-4);
    EXPECT_NEAR(u.v1[3], 1 - day, 1e-6);
  }
  {
    // A clear midnight under a full moon at the top of its arc: moonlight 1, no veil in clear air.
    geo.wx = WeatherPlan(WeatherKind::clear, std::nullopt, -1000000);
    SkyDay full = DAY;
    full.moon = 1;
    const FieldUniforms u = Effects::skyField(geo, 0, at(0), full, &layer);
    expectRgb(u.c0, {0, 0, 1}, "moonlit ground");
    EXPECT_EQ(u.c3, (Float4{400, 50, 0, 0}));
    EXPECT_EQ(u.v1, (Float4{0, 0, 0, 1}));
  }
}

}  // namespace
}  // namespace marquo
