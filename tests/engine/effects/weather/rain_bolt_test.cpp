// Rain and lightning of the weather layer: streaks along the lattice, splashes, the bolt grown
// from the lowest cloud on each flash of the timetable, and the bank it lights.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/effects/weather/flash.h"
#include "engine/effects/weather/tables.h"
#include "tests/engine/effects/weather/weather_fixture.h"

namespace marquo {
namespace {

using testing::board;
using testing::steady;

bool onLattice(const Weather::Mesh& mesh, Double2 p) {
  const Double2 dot = mesh.snap(p[0], p[1]);
  return std::abs(dot[0] - p[0]) < 1e-3 && std::abs(dot[1] - p[1]) < 1e-3;
}

TEST(WeatherRain, StreaksRunDiagonallyOnTheLatticeWithinTheirRows) {
  const testing::Layer layer(board(800, 500, 1.3), steady(WeatherKind::rain));
  const auto& r = layer.ranges();
  const Weather::Rain& rain = layer.program->rain();
  const Weather::Mesh& mesh = layer.program->board().mesh;
  // Rows from just above the board to the last whose dots sit 0.4 row above the lower edge.
  EXPECT_EQ(rain.top(), std::lround((-6 - 250) / mesh.sy) - 1);
  const auto bottom = static_cast<double>(rain.bottom());
  EXPECT_LE(250 + bottom * mesh.sy, 500 - 0.4 * mesh.sy);
  EXPECT_GT(250 + (bottom + 1) * mesh.sy, 500 - 0.4 * mesh.sy);
  int shown = 0;
  for (const double t : {3.0, 17.25, 400.5}) {
    for (int i = r.rain; i < r.splash; ++i) {
      if (!layer.shown(i, t)) continue;
      ++shown;
      const Double2 c = layer.centre(i, t);
      ASSERT_TRUE(onLattice(mesh, c)) << i;
      const long row = mesh.rowOf(c[1]);
      ASSERT_GE(row, rain.top());
      ASSERT_LE(row, rain.bottom());
      // The two dots of one segment sit one row apart, the lower half a pitch to the right.
      if ((i - r.rain) % 2 == 1 && layer.shown(i - 1, t)) {
        const Double2 up = layer.centre(i - 1, t);
        ASSERT_NEAR(c[1] - up[1], mesh.sy, 1e-3);
        ASSERT_NEAR(c[0] - up[0], mesh.sx / 2, 1e-3);
      }
    }
  }
  EXPECT_GT(shown, 100);
}

TEST(WeatherRain, ADropTakesANewColumnEveryPass) {
  const testing::Layer layer(board(800, 500), steady(WeatherKind::rain));
  const Weather::Rain& rain = layer.program->rain();
  std::set<double> columns;
  for (double cycle = 0; cycle < 12; ++cycle) columns.insert(rain.column(0, 0, cycle));
  EXPECT_GE(columns.size(), 10u);
  // The pass number grows as time goes on.
  const auto& e = rain.entries()[0];
  EXPECT_LT(rain.head(e.d, e.p0, 0).cycle, rain.head(e.d, e.p0, 60).cycle);
}

TEST(WeatherRain, NoRainHidesStreaksSplashesAndBolts) {
  for (const WeatherKind kind : {WeatherKind::clear, WeatherKind::cloudy, WeatherKind::snow}) {
    SCOPED_TRACE(Weather::name(kind));
    const testing::Layer layer(board(609, 500, 1), steady(kind));
    const auto& r = layer.ranges();
    for (const double t : {Weather::flash(0) + 0.01, 33.3}) {
      for (int i = r.rain; i < r.snow; ++i) {
        ASSERT_EQ(layer.program->xf(i, t), HIDE) << i;
        ASSERT_EQ(layer.alpha(i, t), 0) << i;
      }
    }
  }
}

TEST(WeatherRain, FrontDropsSplashForAQuarterSecondAtTheBottom) {
  // The two droplets of the first front drop, followed through one splash a millisecond at a
  // time: 0.24 s in three phases of 0.08 s, rising one row, then two, then one, and half a
  // pitch, one, then one and a half out to each side (1, 2, 3 pitches of 12 px apart), at
  // alphas 0.9, 0.6 and 0.35 by full day.
  const testing::Layer layer(board(800, 500), steady(WeatherKind::rain));
  const auto& r = layer.ranges();
  const Weather::Mesh& mesh = layer.program->board().mesh;
  const long bottom = layer.program->rain().bottom();
  const int left = r.splash, right = r.splash + 1;
  double coarse = 1;
  while (coarse < 60 && !layer.shown(left, coarse)) coarse += 0.02;
  ASSERT_LT(coarse, 60) << "no splash in the first minute";
  const double dt = 0.001;
  double t = coarse - 0.03;
  while (!layer.shown(left, t)) t += dt;
  struct Phase {
    double alpha;
    long rise;
    double from, until, spread;
  };
  std::vector<Phase> phases;
  for (; layer.shown(left, t); t += dt) {
    ASSERT_TRUE(layer.shown(right, t));
    const Double2 l = layer.centre(left, t), rr = layer.centre(right, t);
    ASSERT_TRUE(onLattice(mesh, l));
    ASSERT_TRUE(onLattice(mesh, rr));
    const long rise = bottom - mesh.rowOf(l[1]);
    ASSERT_EQ(bottom - mesh.rowOf(rr[1]), rise);
    ASSERT_NEAR(layer.alpha(right, t), layer.alpha(left, t), 1e-6);
    const double alpha = layer.alpha(left, t);
    if (phases.empty() || std::abs(phases.back().alpha - alpha) > 1e-6) {
      phases.push_back({alpha, rise, t, t, rr[0] - l[0]});
    }
    ASSERT_EQ(phases.back().rise, rise);
    ASSERT_EQ(phases.back().spread, rr[0] - l[0]);
    phases.back().until = t;
  }
  EXPECT_FALSE(layer.shown(right, t));
  ASSERT_EQ(phases.size(), 3u);
  const double alphas[] = {0.9, 0.6, 0.35};
  const long rises[] = {1, 2, 1};
  const double spreads[] = {12, 24, 36};
  for (std::size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(phases[p].alpha, alphas[p], 1e-6);
    EXPECT_EQ(phases[p].rise, rises[p]);
    EXPECT_NEAR(phases[p].until - phases[p].from, 0.08, 1.5 * dt);
    EXPECT_NEAR(phases[p].spread, spreads[p], 1e-3);
  }
  EXPECT_NEAR(phases[2].until - phases[0].from, 0.24, 1.5 * dt);
}

// A layer in steady rain with the first slot's flash and its bolt.
struct Storm {
  explicit Storm(WeatherPlan plan = steady(WeatherKind::rain)) : layer(board(1280, 720, 3), plan) {}
  testing::Layer layer;
  Weather::Bolts& bolts() { return layer.program->bolts(); }
};

TEST(WeatherBolt, ShowsOnlyDuringAFlashWithLightningAllowedAndRain) {
  const double flash = Weather::flash(3);
  Storm storm;
  const auto showing = storm.bolts().boltAt(flash + 0.1);
  ASSERT_TRUE(showing);
  EXPECT_NEAR(showing->s, 0.1, 1e-9);
  EXPECT_EQ(showing->strike->k, 3);
  EXPECT_FALSE(storm.bolts().boltAt(flash - 0.01));
  EXPECT_FALSE(storm.bolts().boltAt(flash + 0.601));

  WeatherPlan still = steady(WeatherKind::rain);
  still.bolt = false;
  Storm quiet(still);
  EXPECT_FALSE(quiet.bolts().boltAt(flash + 0.1));
  // Rain fading in from clear: at its first moment the weight is 0, so no bolt yet.
  Storm starting(WeatherPlan(WeatherKind::rain, WeatherKind::clear, flash + 0.1));
  EXPECT_FALSE(starting.bolts().boltAt(flash + 0.1));
}

TEST(WeatherBolt, GrowsDownTheLatticeFromTheLowestUpperCloud) {
  Storm storm;
  const Weather::Program& program = *storm.layer.program;
  const Weather::Mesh& mesh = program.board().mesh;
  const Weather::Tables& t = Weather::tables();
  int bolts = 0;
  for (double k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    const double at = Weather::flash(k);
    const Weather::Strike& strike = storm.bolts().strikeFor(k, at);
    EXPECT_EQ(strike.k, k);
    if (strike.dots.empty()) {
      EXPECT_EQ(strike.place, -1);
      continue;
    }
    ++bolts;
    ASSERT_LE(strike.dots.size(), 18u);
    EXPECT_GE(strike.dots.size(), 5u);
    const Weather::Place& place = t.PLACES[static_cast<std::size_t>(strike.place)];
    EXPECT_GT(place.L, 0);
    EXPECT_LT(place.y, 0.35);
    EXPECT_EQ(strike.top[0], strike.dots[0].x);
    EXPECT_EQ(strike.top[1], strike.dots[0].y);
    const long lowest = std::lround((0.27 * 720 - 360) / mesh.sy);
    for (std::size_t d = 0; d < strike.dots.size(); ++d) {
      const auto& dot = strike.dots[d];
      ASSERT_TRUE(onLattice(mesh, {dot.x, dot.y}));
      ASSERT_GE(dot.step, 1);
      ASSERT_LE(dot.step, 3);
      // The fork may reach three rows past the bolt's own last row.
      ASSERT_LE(mesh.rowOf(dot.y), lowest + 3);
      if (d > 0) {
        // Every dot is a lattice neighbour of one before it, at most a row lower.
        bool joined = false;
        for (std::size_t e = 0; e < d; ++e) {
          const double dx = std::abs(dot.x - strike.dots[e].x), dy = dot.y - strike.dots[e].y;
          joined |= (std::abs(dy) < 1e-6 && std::abs(dx - mesh.sx) < 1e-6) ||
                    (std::abs(dy - mesh.sy) < 1e-6 && std::abs(dx - mesh.sx / 2) < 1e-6);
        }
        ASSERT_TRUE(joined) << d;
      }
    }
  }
  EXPECT_GT(bolts, 20);
}

TEST(WeatherBolt, OneBoltPerFlashFromItsCache) {
  Storm storm;
  const double at = Weather::flash(5);
  const Weather::Strike& first = storm.bolts().strikeFor(5, at);
  const auto dots = first.dots;
  // Asked again for the same slot at another time, the clouds have moved but the bolt stays.
  const Weather::Strike& again = storm.bolts().strikeFor(5, at + 30);
  EXPECT_EQ(&first, &again);
  ASSERT_EQ(again.dots.size(), dots.size());
  for (std::size_t d = 0; d < dots.size(); ++d) EXPECT_EQ(again.dots[d].x, dots[d].x);
}

TEST(WeatherBolt, RevealsInStepsGoesDarkAndFlashesAgain) {
  Storm storm;
  double k = 0;
  while (storm.bolts().strikeFor(k, Weather::flash(k)).dots.empty()) ++k;
  const Weather::Strike& strike = storm.bolts().strikeFor(k, Weather::flash(k));
  const int bolt = storm.layer.ranges().bolt;
  struct Case {
    double s;
    int upTo;      // the highest step shown, 0 none
    double level;  // brightness
  };
  const Case cases[] = {{0.01, 1, 1}, {0.05, 2, 1}, {0.1, 3, 1}, {0.17, 0, 0}, {0.22, 3, 0.7}, {0.3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    const double t = Weather::flash(k) + c.s;
    for (int j = 0; j < 18; ++j) {
      const bool exists = j < static_cast<int>(strike.dots.size());
      const bool lit = exists && strike.dots[static_cast<std::size_t>(j)].step <= c.upTo;
      ASSERT_EQ(storm.layer.shown(bolt + j, t), lit) << j;
      if (exists) {
        ASSERT_NEAR(storm.layer.alpha(bolt + j, t), c.level, 1e-6);
      }
    }
  }
  // The bank it leaves flickers toward the lightning colour, lit most where the bolt starts.
  const Weather::Clouds& clouds = storm.layer.program->clouds();
  const auto& puffs = clouds.puffs();
  int rim = -1;
  double nearest = 1e9;
  for (std::size_t j = 0; j < puffs.size(); ++j) {
    if (puffs[j].p != strike.place) continue;
    const Weather::Place& place = Weather::tables().PLACES[static_cast<std::size_t>(strike.place)];
    const double d = std::hypot(clouds.driftX(place, Weather::flash(k)) + puffs[j].m.dx - strike.top[0],
                                clouds.rowY(place) + puffs[j].m.dy - strike.top[1]);
    if (d < nearest) nearest = d, rim = static_cast<int>(4 * j + 3);
  }
  ASSERT_GE(rim, 0);
  ASSERT_LT(nearest, 70);
  const Float4 lit = storm.layer.program->col(rim, Weather::flash(k) + 0.1);
  const Float4 dark = storm.layer.program->col(rim, Weather::flash(k) + 0.17);
  EXPECT_GT(lit[2], dark[2]);
}

}  // namespace
}  // namespace marquo
