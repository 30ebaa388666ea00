// Snow and stars of the weather layer: flakes that fall and wrap, crystals split over the
// lattice with their outer rings turning, and the LED stars of clear nights.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/engine/effects/weather/weather_fixture.h"

namespace marquo {
namespace {

using testing::board;
using testing::steady;

TEST(WeatherSnow, NoSnowNoFlakesAndEverySnowInstanceHidden) {
  const testing::Layer layer(board(609, 500, 1), steady(WeatherKind::rain));
  const auto& r = layer.ranges();
  EXPECT_TRUE(layer.program->frameAt(4).flakes.empty());
  for (int i = r.snow; i < r.stars; ++i) {
    ASSERT_EQ(layer.program->xf(i, 4), HIDE);
    ASSERT_EQ(layer.alpha(i, 4), 0);
  }
}

TEST(WeatherSnow, FlakesFallAtTheirClassSpeedAndWrapOntoTheBoard) {
  const testing::Layer layer(board(609, 500, 1), steady(WeatherKind::snow));
  const Weather::Snow& snow = layer.program->snow();
  const std::array<double, 3> fall{13, 22, 34};
  for (int f = 0; f < snow.flakes(); f += 7) {
    SCOPED_TRACE(f);
    for (const double t : {0.0, 31.7, 5000.25}) {
      const Double2 a = snow.flakeAt(f, t);
      ASSERT_GE(a[0], -20);
      ASSERT_LT(a[0], 609 + 20);
      ASSERT_GE(a[1], -20);
      ASSERT_LT(a[1], 500 + 20);
      const Double2 b = snow.flakeAt(f, t + 0.25);
      const double dy = std::fmod(b[1] - a[1] + 540, 540);
      ASSERT_NEAR(
          dy, 0.25 * fall[static_cast<std::size_t>(snow.flakeList()[static_cast<std::size_t>(f)].cls)], 1e-6);
    }
  }
}

// The lattice offset of a share from its flake's centre share, in rows and half-columns.
std::array<long, 2> offset(const testing::Layer& layer, const Weather::Snow::Lit& lit,
                           const Weather::Snow::Lit& centre) {
  const Weather::Mesh& mesh = layer.program->board().mesh;
  return {std::lround((lit.y - centre.y) / mesh.sy), std::lround((lit.x - centre.x) / (mesh.sx / 2))};
}

TEST(WeatherSnow, CrystalDotsAreSplitWholeAndOnlyTheOuterRingsTurn) {
  testing::Layer layer(board(609, 500, 1), steady(WeatherKind::snow));
  const Weather::Snow& snow = layer.program->snow();
  // The shares of one big crystal that turns steadily (the last flakes are big ones).
  int flake = snow.flakes() - 1;
  while (snow.flakeList()[static_cast<std::size_t>(flake)].hs < 0.5) --flake;
  ASSERT_EQ(snow.flakeList()[static_cast<std::size_t>(flake)].cls, 2);
  int first = 0;
  while (snow.dot(snow.share(first).e).f != flake) ++first;
  int end = first;
  while (end < snow.count() && snow.dot(snow.share(end).e).f == flake) ++end;
  ASSERT_EQ(end - first, 4 + 6 * 4 + 12 * 8);
  const int centre = first;  // the crystal's first dot is its centre, shares 0...3
  std::array<long, 2> moved{0, 0};
  for (const double t : {2.0, 9.5, 41.0}) {
    SCOPED_TRACE(t);
    const Weather::Frame& frame = layer.program->frameAt(t);
    std::map<int, double> weights;  // per dot, the sum of its shares
    for (int j = first; j < end; ++j) {
      const auto& share = snow.share(j);
      const auto& dot = snow.dot(share.e);
      const auto lit = snow.lit(j, frame);
      weights[share.e] += lit.weight;
      const auto off = offset(layer, lit, snow.lit(centre + share.q % 4, frame));
      if (!dot.turning) {
        // Ring 1 and the centre keep their place on the crystal.
        EXPECT_EQ(off, (std::array<long, 2>{dot.row, dot.half}));
      } else {
        // A turning dot stays on its ring of the hexagon.
        const long ring = std::max(std::abs(off[0]), (std::abs(off[0]) + std::abs(off[1])) / 2);
        EXPECT_EQ(ring, dot.ring);
        if (share.q == 0 && dot.ring == 3 && dot.dir == 0 && t == 41.0) moved = off;
      }
    }
    for (const auto& [e, sum] : weights) EXPECT_NEAR(sum, 1, 1e-9) << e;
  }
  // Over 40 seconds the outer ring has turned away from its start direction.
  EXPECT_NE(moved, (std::array<long, 2>{0, 6}));
}

TEST(WeatherStars, ShowOnClearNightsOnlyAndFadeInTheMiddleBand) {
  testing::SkyByHand night;
  night.light = {0, 0, 1};
  testing::SkyByHand day;
  testing::SkyByHand moonlit = night;
  moonlit.body = Double3{300, 10, 0};  // the moon high up
  moonlit.moon = 1;
  struct Case {
    const char* what;
    testing::SkyByHand sky;
    WeatherKind kind;
    bool visible;
  };
  const Case cases[] = {{"clear night", night, WeatherKind::clear, true},
                        {"partly night", night, WeatherKind::partly, true},
                        {"clear day", day, WeatherKind::clear, false},
                        {"overcast night", night, WeatherKind::cloudy, false},
                        {"full moonlight", moonlit, WeatherKind::clear, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::Layer layer(board(609, 500, 1), steady(c.kind), c.sky);
    const auto& r = layer.ranges();
    double most = 0;
    for (int i = r.stars; i < r.end; ++i) most = std::max(most, layer.alpha(i, 7));
    if (c.visible) {
      EXPECT_GT(most, 0.2);
    } else {
      EXPECT_EQ(most, 0);
    }
  }
  const testing::Layer plain(board(609, 500, 1), steady(WeatherKind::clear));
  const Weather::Board& b = plain.program->board();
  EXPECT_DOUBLE_EQ(b.vfade(250), 0.75);
  EXPECT_DOUBLE_EQ(b.vfade(250 + 0.17 * 500), 0.75);
  EXPECT_DOUBLE_EQ(b.vfade(250 - 0.33 * 500), 1);
  EXPECT_DOUBLE_EQ(b.vfade(0), 1);
}

TEST(WeatherStars, CrossesAreSevenDotsWithABrighterCentre) {
  testing::SkyByHand night;
  night.light = {0, 0, 1};
  const testing::Layer layer(board(1280, 720, 3), steady(WeatherKind::clear), night);
  const Weather::Stars& stars = layer.program->stars();
  const auto& dots = stars.dots();
  int crosses = 0;
  for (std::size_t d = 0; d + 6 < dots.size(); ++d) {
    if (dots[d].weight != 1.25) continue;
    ++crosses;
    for (std::size_t a = 1; a <= 6; ++a) {
      ASSERT_EQ(dots[d + a].i, dots[d].i);
      ASSERT_EQ(dots[d + a].weight, 0.5);
    }
    // Both unclamped, the centre is 2.5 times as bright as an arm.
    const int j = layer.ranges().stars + static_cast<int>(d);
    const double centre = layer.alpha(j, 3), arm = layer.alpha(j + 1, 3);
    if (centre < 1 && arm > 0) {
      EXPECT_NEAR(centre / arm, 2.5, 1e-4);
    }
  }
  EXPECT_GT(crosses, 10);
  // Every star sits on a lattice dot.
  const Weather::Mesh& mesh = layer.program->board().mesh;
  for (const auto& star : stars.stars()) {
    const Double2 dot = mesh.snap(star.x, star.y);
    ASSERT_DOUBLE_EQ(dot[0], star.x);
    ASSERT_DOUBLE_EQ(dot[1], star.y);
  }
}

}  // namespace
}  // namespace marquo
