// The sky under each weather, drawn whole through the engine's offscreen snapshot on the real
// GL context: clouds, rain, snow, stars and a lightning bolt seen in the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/sign_engine.h"
#include "engine/effects/weather/flash.h"
#include "tests/engine/core/sign_engine_fixture.h"
#include "tests/engine/effects/png_file.h"

namespace marquo {
namespace {

// 2026-06-21 12:00 UTC and 23:30 UTC.
constexpr double NOON = 1782043200000.0;
constexpr double NIGHT = 1782084600000.0;

class GpuWeatherSky : public EngineTest {
 protected:
  void SetUp() override {
    makeIt(true);
    Block block = stillBlock("sky", "SKY");
    block.effect = EffectKey::Sky;
    mEngine->setContent(SignContent::block(block));
  }

  draw::Bitmap shot(WeatherKind kind, double wall, double t, const std::string& name, bool bolt = true) {
    setOption([&](SignOptions& o) {
      WeatherPlan plan(kind, std::nullopt, -1000000);
      plan.bolt = bolt;
      o.weather = plan;
      o.fixedNow = wall - 1000 * t;
      o.textDrift = false;
    });
    // A new renderer each time: the sky's program holds the wall clock it was built with.
    mEngine->dropOffscreen();
    mEngine->restart();
    auto snap = mEngine->snapshot(1280, 720, 1, t, SignEngine::Readback::Image);
    EXPECT_TRUE(snap.image);
    if (!snap.image) return draw::Bitmap(1, 1);
    const auto dir = std::filesystem::path(MARQUO_BINARY_DIR) / "weather-sky";
    std::filesystem::create_directories(dir);
    writePng(*snap.image, dir / (name + ".png"));
    return *snap.image;
  }
};

struct Region {
  int x0, y0, x1, y1;
};
// The board above and below the text, and the two sides beside it.
constexpr Region TOP{0, 0, 1280, 160};
constexpr Region BOTTOM{0, 560, 1280, 720};
constexpr Region SIDES[] = {{0, 200, 240, 520}, {1060, 200, 1280, 520}};

// The share of a region's pixels that pass a test.
template <class Test>
double share(const draw::Bitmap& image, std::initializer_list<Region> regions, Test test) {
  int hits = 0, all = 0;
  for (const Region& r : regions) {
    for (int y = r.y0; y < r.y1; ++y) {
      for (int x = r.x0; x < r.x1; ++x, ++all) hits += test(image.pixel(x, y)) ? 1 : 0;
    }
  }
  return all ? static_cast<double>(hits) / all : 0;
}

// Lit and nearly grey, as clouds and snow are.
bool whitish(const draw::Bitmap::Pixel& p) {
  const int hi = std::max({p[0], p[1], p[2]});
  const int lo = std::min({p[0], p[1], p[2]});
  return hi >= 120 && hi - lo < 90;
}

// The number of pixels whose colour differs by more than a little between two pictures.
int differing(const draw::Bitmap& a, const draw::Bitmap& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const auto p = a.pixel(x, y), q = b.pixel(x, y);
      for (std::size_t c = 0; c < 3; ++c) {
        if (std::abs(p[c] - q[c]) > 40) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

TEST_F(GpuWeatherSky, CloudsCoverTheSkyAsTheWeatherWorsens) {
  const auto cover = [](const draw::Bitmap& image) { return share(image, {TOP, BOTTOM}, whitish); };
  const double clear = cover(shot(WeatherKind::clear, NOON, 30, "clear-noon"));
  const double partly = cover(shot(WeatherKind::partly, NOON, 30, "partly-noon"));
  const double cloudy = cover(shot(WeatherKind::cloudy, NOON, 30, "cloudy-noon"));
  // Clear weather shows only the sky's own few clouds; partly cloudy adds the first banks;
  // overcast covers much of the sky above and below the text.
  EXPECT_LT(clear, partly);
  EXPECT_GT(cloudy, 3 * partly);
  EXPECT_GT(cloudy, 0.1);
}

TEST_F(GpuWeatherSky, RainAndSnowFallBesideTheText) {
  const auto beside = [](const draw::Bitmap& image) { return share(image, {SIDES[0], SIDES[1]}, whitish); };
  const auto rain = shot(WeatherKind::rain, NOON, 30, "rain-noon");
  const auto snow = shot(WeatherKind::snow, NOON, 30, "snow-noon");
  const double cloudy = beside(shot(WeatherKind::cloudy, NOON, 30, "cloudy-noon"));
  EXPECT_LT(cloudy, 0.0005);
  EXPECT_GT(beside(rain), 0.001);
  EXPECT_GT(beside(snow), 0.01);
  // Both come with their clouds.
  EXPECT_GT(share(rain, {TOP}, whitish), 0.05);
  EXPECT_GT(share(snow, {TOP}, whitish), 0.05);
}

// Lit points in the dark: bright pixels whose surroundings 14 px away are dark all round, as
// a star's one lit LED dot is, and no cloud, streak or flake is.
int points(const draw::Bitmap& image, Region r) {
  const auto level = [&](int x, int y) {
    const auto p = image.pixel(x, y);
    return std::max({p[0], p[1], p[2]});
  };
  int count = 0;
  for (int y = r.y0 + 14; y < r.y1 - 14; ++y) {
    for (int x = r.x0 + 14; x < r.x1 - 14; ++x) {
      if (level(x, y) < 120) continue;
      bool alone = true;
      for (const auto& [dx, dy] :
           {std::pair{14, 0}, {-14, 0}, {0, 14}, {0, -14}, {10, 10}, {-10, 10}, {10, -10}, {-10, -10}}) {
        alone = alone && level(x + dx, y + dy) < 50;
      }
      count += alone ? 1 : 0;
    }
  }
  return count;
}

TEST_F(GpuWeatherSky, StarsShineOnClearNightsOnly) {
  // Beside the text, where no cloud rows run.
  const auto stars = [](const draw::Bitmap& image) {
    return points(image, SIDES[0]) + points(image, SIDES[1]);
  };
  const int clear = stars(shot(WeatherKind::clear, NIGHT, 30, "clear-night"));
  EXPECT_GT(clear, 50);
  EXPECT_GT(stars(shot(WeatherKind::partly, NIGHT, 30, "partly-night")), 50);
  EXPECT_LT(stars(shot(WeatherKind::cloudy, NIGHT, 30, "cloudy-night")), 5);
  EXPECT_LT(stars(shot(WeatherKind::rain, NIGHT, 30, "rain-night")), clear / 3);
  EXPECT_EQ(stars(shot(WeatherKind::clear, NOON, 30, "clear-noon")), 0);
}

TEST_F(GpuWeatherSky, LightningStrikesAtAFlash) {
  int most = 0;
  for (double k = 1; k <= 4; ++k) {
    const double at = Weather::flash(k) + 0.1;
    const std::string name = "storm-" + std::to_string(static_cast<int>(k));
    const int lit = differing(shot(WeatherKind::rain, NOON, at, name),
                              shot(WeatherKind::rain, NOON, at, name + "-quiet", false));
    most = std::max(most, lit);
  }
  // Some of these flashes grow a bolt (and light its bank); without lightning nothing differs.
  EXPECT_GT(most, 50);
  const double between = Weather::flash(2) - 5;
  EXPECT_EQ(differing(shot(WeatherKind::rain, NOON, between, "between"),
                      shot(WeatherKind::rain, NOON, between, "between-quiet", false)),
            0);
}

}  // namespace
}  // namespace marquo
