// The weather layer's skeleton: its tables and the boxes derived from them, its kinds, its
// instance blocks by aspect, the one generator stream behind rain, flakes and stars, the LED
// lattice, and the frame cache.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/effects/weather/tables.h"
#include "platform/draw/recording_canvas.h"
#include "tests/engine/effects/weather/weather_fixture.h"

namespace marquo {
namespace {

using testing::board;
using testing::steady;

TEST(WeatherTables, BanksAreSortedByHeightAndBoxedByTheirPuffs) {
  const Weather::Tables& t = Weather::tables();
  const std::array<Double4, 10> boxes{{{-143, -55.5, 105, 29},
                                       {-161, -45.5, 147, 29},
                                       {-75, -63.5, 73, 27.5},
                                       {-73, -23, 65, 19.5},
                                       {-69, -18.5, 61, 13.5},
                                       {-181, -41.5, 197, 23.5},
                                       {-125, -49.5, 105, 23.5},
                                       {-43, -15, 43, 15},
                                       {-31, -11.5, 31, 11.5},
                                       {-77, -25, 85, 25}}};
  int members = 0;
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(t.BOX[b], boxes[b]);
    const auto& bank = t.BANKS[b];
    members += static_cast<int>(bank.size());
    for (std::size_t m = 1; m < bank.size(); ++m) EXPECT_LE(bank[m - 1].dy, bank[m].dy);
  }
  EXPECT_EQ(members, 51);
  // Bank 0 sorted: the puff at dy -44 first, the one at dy 14 last; equal dy keep their order.
  EXPECT_EQ(t.BANKS[0].front().dx, -20);
  EXPECT_EQ(t.BANKS[0].back().dx, 8);
  EXPECT_EQ(t.BANKS[4].front().dx, 30);
  // The clear and partly night rows are the sky gradient's own night colours, 2 3 10 and 5 8 22.
  EXPECT_NEAR(t.TOP_NIGHT[1][2], 10 / 255.0, 1e-12);
  EXPECT_NEAR(t.HOR_NIGHT[0][2], 22 / 255.0, 1e-12);
}

TEST(WeatherLayer, KindsAreRimsBandsAndASoftLedDot) {
  const auto kinds = Weather::kinds();
  ASSERT_EQ(kinds.size(), 5u);
  const std::array<Double4, 5> boxes{{{-43, -15, 43, 15},
                                      {-31, -11.5, 31, 11.5},
                                      {-43, -15, 43, 15},
                                      {-31, -11.5, 31, 11.5},
                                      {-16, -16, 16, 16}}};
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ((Double4{kinds[k].l, kinds[k].t, kinds[k].r, kinds[k].b}), boxes[k]);
    EXPECT_EQ(kinds[k].soft, k == 4);
    EXPECT_EQ(kinds[k].sharp, 1);
  }
  // The rim erases the shape moved 2.4 px down; the band clips to below 0.28 h.
  draw::RecordingCanvas rim;
  kinds[0].draw(rim);
  const auto fills = rim.calls(draw::RecordingCanvas::Op::Fill);
  ASSERT_EQ(fills.size(), 8u);
  EXPECT_EQ(fills[3].blend, draw::Blend::Normal);
  EXPECT_EQ(fills[4].blend, draw::Blend::Clear);
  EXPECT_NEAR(fills[4].transform.ty, 2.4, 1e-12);
  draw::RecordingCanvas band;
  kinds[3].draw(band);
  const auto clips = band.calls(draw::RecordingCanvas::Op::Clip);
  ASSERT_EQ(clips.size(), 1u);
  const auto box = clips[0].path.bounds();
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->y, 0.28 * 23, 1e-9);
  EXPECT_NEAR(box->width, 62, 1e-9);
}

TEST(WeatherLayer, InstanceBlocksGrowWithTheAspect) {
  struct Case {
    double w, h, ar;
    int streaks, splashes, snow, plainStars;
  };
  // Streaks: two per segment of 60, 40, 24 drops per ar of 3, 5, 8 segments. Snow: four shares
  // per small flake (140 ar), 28 per middle crystal (70 ar), 124 per big one (14 ar, at least 8).
  const Case cases[] = {
      {400, 300, 0.6, 2 * (36 * 3 + 24 * 5 + 14 * 8), 2 * 14, 84 * 4 + 42 * 28 + 8 * 124, 36},
      {609, 500, 1, 2 * (60 * 3 + 40 * 5 + 24 * 8), 2 * 24, 140 * 4 + 70 * 28 + 14 * 124, 60},
      {1280, 720, 3, 2 * (180 * 3 + 120 * 5 + 72 * 8), 2 * 72, 420 * 4 + 210 * 28 + 42 * 124, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ar);
    const testing::Layer layer(board(c.w, c.h, c.ar), steady(WeatherKind::rain));
    const auto& r = layer.ranges();
    int crosses = 0;
    for (int i = 0; i < c.plainStars; ++i) crosses += hash3(i, 37, 1) < 0.15 ? 1 : 0;
    EXPECT_EQ(r.rain, 4 * 144);
    EXPECT_EQ(r.splash - r.rain, c.streaks);
    EXPECT_EQ(r.bolt - r.splash, c.splashes);
    EXPECT_EQ(r.snow - r.bolt, 18);
    EXPECT_EQ(r.stars - r.snow, c.snow);
    EXPECT_EQ(r.end - r.stars, c.plainStars + 6 * crosses);
    const auto& kinds = layer.program->kindOf();
    ASSERT_EQ(static_cast<int>(kinds.size()), r.end);
    // Place 0 shows bank 7, one big puff: sky body, sky belly, band, rim.
    EXPECT_EQ((std::vector<int>(kinds.begin(), kinds.begin() + 4)), (std::vector<int>{4, 6, 13, 11}));
    for (int i = r.rain; i < r.end; ++i) ASSERT_EQ(kinds[static_cast<std::size_t>(i)], 15) << i;
  }
  // The whole sky at the largest aspect: some 17,500 instances.
  Geo geo = board(1280, 720, 3);
  geo.wx = steady(WeatherKind::rain);
  const auto sky = testing::build(Effects::sky(), geo);
  EXPECT_GT(sky.inst.n, 17000);
  EXPECT_LT(sky.inst.n, 18000);
}

TEST(WeatherLayer, RainFlakesAndStarsDrawFromOneStreamInThatOrder) {
  const Geo geo = board(609, 500, 1);
  const testing::Layer layer(geo, steady(WeatherKind::snow));
  const Weather::Program& program = *layer.program;
  const auto& entries = program.rain().entries();
  const std::size_t drops = 60 + 40 + 24;
  const std::size_t flakes = 140 + 70 + 14;
  const auto r = testing::draws(29, drops + 5 * flakes + 6 * 60);
  // One phase per drop, shared by its segments; layer 0's drops first.
  EXPECT_EQ(entries[0].p0, r[0]);
  EXPECT_EQ(entries[2].p0, r[0]);
  EXPECT_EQ(entries[3].p0, r[1]);
  EXPECT_EQ(entries.back().p0, r[drops - 1]);
  EXPECT_EQ(entries.back().d, 2);
  // Then five numbers per flake.
  const auto& flake = program.snow().flakeList();
  EXPECT_EQ(flake[0].x0, r[drops] * geo.w);
  EXPECT_EQ(flake[0].y0, r[drops + 1] * geo.h);
  EXPECT_EQ(flake[1].fr, 0.08 + 0.14 * r[drops + 5 + 3]);
  EXPECT_EQ(flake.back().ph2, r[drops + 5 * flakes - 1] * 2 * std::numbers::pi);
  EXPECT_EQ(flake.back().cls, 2);
  // Then six per star: the last star's brightness is the stream's last number.
  const auto& stars = program.stars().stars();
  ASSERT_EQ(stars.size(), 60u);
  EXPECT_EQ(stars.back().b, 0.35 + 0.45 * r.back());
  EXPECT_EQ(stars[0].f, 0.2 + 0.5 * r[drops + 5 * flakes + 2]);
}

TEST(WeatherLattice, SnapFindsTheNearestDotAlsoOnNegativeOddRows) {
  Geo geo = testing::canvas(200, 100);
  geo.grid = {10, 8};  // centre (100, 50)
  struct Case {
    double x, y, ex, ey;
  };
  const Case cases[] = {
      {100, 50, 100, 50},                      // the centre dot
      {103, 53, 100, 50}, {100, 58, 95, 58},   // row 1 is shifted half a pitch; -0.5 rounds away from zero
      {101, 58, 105, 58}, {101, 42, 105, 42},  // row -1 is odd too
      {96, 26, 95, 26},                        // row -3
      {96, 34, 100, 34},                       // row -2 is even
      {-3, 12, -5, 10},                        // row -5, beyond the left edge
      {37, 93, 35, 90},                        // row 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    const Double2 p = Weather::snap(geo, c.x, c.y);
    EXPECT_DOUBLE_EQ(p[0], c.ex);
    EXPECT_DOUBLE_EQ(p[1], c.ey);
  }
  EXPECT_TRUE(Weather::Mesh::odd(-1));
  EXPECT_TRUE(Weather::Mesh::odd(-3));
  EXPECT_FALSE(Weather::Mesh::odd(-4));
}

TEST(WeatherLattice, FourCornersShareAFreePoint) {
  const Weather::Mesh mesh{100, 50, 10, 8};
  for (const Double2 point : {Double2{103.7, 55.1}, Double2{81.2, 19.9}, Double2{-4.5, -13.3}}) {
    SCOPED_TRACE(point[0]);
    double sum = 0;
    for (int corner = 0; corner < 4; ++corner) {
      const auto share = mesh.splat(corner, point[0], point[1]);
      sum += share.weight;
      // Every corner is a dot of the lattice, within a pitch and a row of the point.
      const Double2 dot = mesh.snap(share.x, share.y);
      EXPECT_NEAR(dot[0], share.x, 1e-9);
      EXPECT_NEAR(dot[1], share.y, 1e-9);
      EXPECT_LT(std::abs(share.x - point[0]), 15);
      EXPECT_LT(std::abs(share.y - point[1]), 8);
    }
    EXPECT_NEAR(sum, 1, 1e-12);
  }
  // A point on a dot gives that dot everything.
  const Double2 on = mesh.at(-3, 2);
  EXPECT_DOUBLE_EQ(mesh.splat(0, on[0], on[1]).weight, 1);
  for (int corner = 1; corner < 4; ++corner) EXPECT_DOUBLE_EQ(mesh.splat(corner, on[0], on[1]).weight, 0);
}

TEST(WeatherLayer, OneFrameOfInstancesReadsTheSkyOnce) {
  testing::Layer layer(board(609, 500, 1), steady(WeatherKind::snow));
  const auto& r = layer.ranges();
  for (int i = 0; i < r.end; ++i) {
    layer.program->xf(i, 12.5);
    layer.program->col(i, 12.5);
  }
  EXPECT_EQ(layer.sky->lightCalls, 1);
  layer.program->col(0, 12.5 + 1.0 / 60);
  EXPECT_EQ(layer.sky->lightCalls, 2);
}

TEST(WeatherLayer, MoonlightGrowsOverTheFirstQuarterOfTheMoonsClimb) {
  // On a board 500 px high the moon's light is none with the moon at y = 509 or lower, grows
  // along a smoothstep as it climbs, and is full (the moon's 0.3) from (0.9 h + 9) / 4 =
  // 114.75 px higher, y = 394.25, on. The sun gives no moonlight.
  testing::Layer layer(board(800, 500), steady(WeatherKind::clear));
  struct Case {
    double y, flag, moonlight;
  } cases[] = {
      {600, 0, 0},
      {509, 0, 0},
      {509 - 114.75 / 4, 0, 0.3 * 0.15625},  // a quarter of the way: 0.25² × (3 - 0.5)
      {509 - 114.75 / 2, 0, 0.3 * 0.5},
      {509 - 114.75 * 3 / 4, 0, 0.3 * 0.84375},
      {394.25, 0, 0.3},
      {100, 0, 0.3},
      {100, 1, 0},
  };
  double t = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "y " << c.y << " flag " << c.flag);
    layer.sky->body = Double3{400, c.y, c.flag};
    EXPECT_NEAR(layer.program->frameAt(++t).ml, c.moonlight, 1e-12);
  }
}

TEST(WeatherLayer, EachBuildKeepsItsOwnCaches) {
  // Two views of one canvas build two layers; asking one for another time leaves the other's
  // frame as it was.
  Geo geo = board(609, 500, 1);
  geo.wx = steady(WeatherKind::rain);
  const auto kinds = Effects::sky().kinds(geo, std::nullopt);
  const Baked baked = testing::bakedFor(kinds);
  int calls = 0;
  const Weather::SkyInputs sky{.light =
                                   [&calls](double) {
                                     ++calls;
                                     return Weather::Light{1, 0, 0};
                                   },
                               .body = [](double) { return std::optional<Double3>(); },
                               .sunX = [](double) { return 0.0; },
                               .moon = 0.3};
  const Weather::Built one = Weather::build(geo, baked, Effects::SKY_KINDS, *geo.wx, sky);
  const Weather::Built two = Weather::build(geo, baked, Effects::SKY_KINDS, *geo.wx, sky);
  EXPECT_EQ(one.kindOf, two.kindOf);
  one.col(0, 5);
  two.col(0, 5);
  EXPECT_EQ(calls, 2);
  one.col(1, 5);
  two.col(1, 5);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace marquo
