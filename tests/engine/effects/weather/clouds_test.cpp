// The weather layer's clouds: which places show in which weather, how they drift and keep clear
// of the text, how they clear around the sun and moon, their colours, and the cover they cast.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/sky/sky_field.h"
#include "engine/effects/sky/sky_keep_out.h"
#include "engine/effects/weather/tables.h"
#include "tests/engine/effects/weather/weather_fixture.h"

namespace marquo {
namespace {

using testing::board;
using testing::steady;
using Weather::Clouds;

// The place of the cloud that instance i belongs to.
int placeOf(const testing::Layer& layer, int i) {
  return layer.program->clouds().puffs()[static_cast<std::size_t>(i / 4)].p;
}

TEST(WeatherClouds, WhichPlacesShowByWeatherKind) {
  struct Case {
    WeatherKind kind;
    int partly, cloudy, rainy;  // places 0-12, 13-26, 27-30 shown?
  };
  const Case cases[] = {
      {WeatherKind::clear, 0, 0, 0}, {WeatherKind::partly, 1, 0, 0}, {WeatherKind::cloudy, 1, 1, 1},
      {WeatherKind::rain, 1, 1, 1},  {WeatherKind::snow, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Weather::name(c.kind));
    const testing::Layer layer(board(800, 500), steady(c.kind));
    for (int i = 0; i < layer.ranges().rain; ++i) {
      const int p = placeOf(layer, i);
      const bool expected = p < 13 ? c.partly : p < 27 ? c.cloudy : c.rainy;
      ASSERT_EQ(layer.shown(i, 10), expected) << i;
      // Nothing clears the cloud without a sun or moon: it shows whole.
      ASSERT_NEAR(layer.alpha(i, 10), expected ? 1 : 0, 1e-6) << i;
    }
    if (c.kind == WeatherKind::clear) {
      for (double x = -100; x < 900; x += 37) {
        for (double y = -50; y < 550; y += 29) ASSERT_EQ(layer.program->shade(x, y, 10), 0);
      }
    }
  }
}

TEST(WeatherClouds, CrossFadeFromClearShowsEveryPlaceAlongTheSmoothstep) {
  const testing::Layer layer(board(800, 500), WeatherPlan(WeatherKind::cloudy, WeatherKind::clear, 100));
  for (const double t : {100.0, 102.5, 105.0, 110.0}) {
    SCOPED_TRACE(t);
    const double x = std::clamp((t - 100) / 10, 0.0, 1.0);
    const double s = x * x * (3 - 2 * x);
    for (int i = 0; i < layer.ranges().rain; i += 4) {
      ASSERT_EQ(layer.shown(i, t), s > 0.001);
      if (s > 0.001) {
        ASSERT_NEAR(layer.alpha(i, t), s, 1e-6);
      }
    }
  }
}

TEST(WeatherClouds, DriftWrapsWithAMarginAndRowsStayWithoutText) {
  const testing::Layer layer(board(800, 500), steady(WeatherKind::cloudy));
  const Clouds& clouds = layer.program->clouds();
  const Weather::Place& place = Weather::tables().PLACES[0];  // near layer: 5 px/s, x 0.62
  const double start = clouds.driftX(place, 0);
  EXPECT_NEAR(start, 0.62 * 1240 - 220, 1e-9);
  // At w + 220 it comes back at -220.
  const double toEdge = (1020 - start) / 5;
  EXPECT_NEAR(clouds.driftX(place, toEdge - 1e-6), 1020, 1e-4);
  EXPECT_NEAR(clouds.driftX(place, toEdge), -220, 1e-9);
  for (const Weather::Place& p : Weather::tables().PLACES) EXPECT_EQ(clouds.rowY(p), p.y * 500);
}

TEST(WeatherClouds, RowsMoveClearOfTheTextBand) {
  Effects::TextRoom room;
  Geo geo = board(800, 500);
  geo.room = &room;
  const testing::Layer layer(geo, steady(WeatherKind::cloudy));
  const Clouds& clouds = layer.program->clouds();
  const Effects::KeepOutBox text{{0.1, 0.05, 0.9, 0.2}, 1};
  room.keepOut = Effects::KeepOut{.was = {}, .now = {text}, .mix = 1};
  const Weather::Tables& t = Weather::tables();
  // Place 14 (bank 1 at 0.07 h) overlaps the box: it moves to where its bank clears the text,
  // the same row the sky's own placement gives for the bank's extent widened by 4 px.
  const Weather::Place& place = t.PLACES[14];
  const Double4& box = t.BOX[1];
  const double y = clouds.rowY(place);
  EXPECT_NE(y, place.y * 500);
  EXPECT_EQ(y, Effects::cloudRow(room.keepOut, 35, 30, 500, {box[1] - 4, box[3] + 4}));
  EXPECT_TRUE(y + box[1] - 4 >= 0.2 * 500 || y + box[3] + 4 <= 0.05 * 500);
  // Place 1 (0.86 h) is far below the box and stays.
  EXPECT_EQ(clouds.rowY(t.PLACES[1]), 0.86 * 500);
}

TEST(WeatherClouds, SunClearsOnlyThePartlyCloudyPlacesAndTheMoonClearsAll) {
  // A sun or moon over place 5 (bank 8 at 0.48, 0.23) as it stands at t = 0.
  testing::SkyByHand sun;
  sun.body = Double3{0.48 * 1240 - 220, 0.23 * 500, 1};
  testing::SkyByHand moon = sun;
  (*moon.body)[2] = 0;
  moon.light = {0, 0, 1};
  for (const auto& [by, kind, which] : {std::tuple{sun, WeatherKind::partly, "sun, partly"},
                                        std::tuple{sun, WeatherKind::cloudy, "sun, cloudy"},
                                        std::tuple{moon, WeatherKind::cloudy, "moon, cloudy"}}) {
    SCOPED_TRACE(which);
    const testing::Layer layer(board(800, 500), steady(kind), by);
    const Clouds& clouds = layer.program->clouds();
    int cleared = 0;
    for (int i = 0; i < layer.ranges().rain; i += 4) {
      const auto& puff = clouds.puffs()[static_cast<std::size_t>(i / 4)];
      const Weather::Place& place = Weather::tables().PLACES[static_cast<std::size_t>(puff.p)];
      const double d = std::hypot(clouds.driftX(place, 0) + puff.m.dx - (*by.body)[0],
                                  clouds.rowY(place) + puff.m.dy - (*by.body)[1]);
      const bool clears = (*by.body)[2] == 0 || (kind == WeatherKind::partly && puff.p < 13);
      if (d < 80 && clears) {
        ++cleared;
        EXPECT_EQ(layer.program->col(i, 0), HIDE) << i;
      } else if (d > 135 || !clears) {
        EXPECT_NEAR(layer.alpha(i, 0), Clouds::cover(puff.p, layer.program->frameAt(0).wt), 1e-6) << i;
      }
    }
    if (kind == WeatherKind::partly || (*by.body)[2] == 0) {
      EXPECT_GT(cleared, 0);
    }
  }
}

TEST(WeatherClouds, ColoursFollowTheWeatherRowsLightAndHorizon) {
  const Weather::Tables& t = Weather::tables();
  // Place 0 is a near cloud of one puff (front 1, no haze): at full day, without dusk or a body,
  // its body part is the cloudy body colour darkened 20 % toward the cloudy base colour.
  const testing::Layer layer(board(800, 500), steady(WeatherKind::cloudy));
  const Float4 body = layer.program->col(0, 3);
  const Double3 expected = mix3(t.BODY_DAY[2], t.BASE_DAY[2], 0.2);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(body[c], expected[c], 1e-6);
  // Its rim leans 60 % back to the body colour.
  const Float4 rim = layer.program->col(3, 3);
  const Double3 rimExpected = mix3(t.BODY_DAY[2], t.RIM_DAY[2], 0.4);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(rim[c], rimExpected[c], 1e-6);

  // Place 4 is a far cloud: its body melts halfway into the horizon colour.
  testing::SkyByHand night;
  night.light = {0, 0, 1};
  const testing::Layer dark(board(800, 500), steady(WeatherKind::cloudy), night);
  int first = 0;
  while (placeOf(dark, first) != 4) first += 4;
  const Double3 hor = Weather::ground(dark.program->frameAt(3).wt, 0, 0).hor;
  const Double3 far = mix3(mix3(t.BODY_NIGHT[2], t.BASE_NIGHT[2], 0.2), hor, 0.5);
  const Float4 got = dark.program->col(first, 3);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], far[c], 1e-6);
}

TEST(WeatherClouds, GroundBlendsNightMoonAndDayRows) {
  const Weather::Tables& t = Weather::tables();
  std::array<double, 8> wt{};
  wt[0] = 0.25;
  wt[3] = 0.75;
  const auto pick = [&](const Weather::Rows& rows) { return pick3(wt, rows); };
  const auto g = Weather::ground(wt, 0.4, 0.5);
  const Double3 top = mix3(mix3(pick(t.TOP_NIGHT), pick(t.TOP_MOON), 0.5), pick(t.TOP_DAY), 0.4);
  const Double3 hor = mix3(mix3(pick(t.HOR_NIGHT), pick(t.HOR_MOON), 0.5), pick(t.HOR_DAY), 0.4);
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_NEAR(g.top[c], top[c], 1e-12);
    EXPECT_NEAR(g.hor[c], hor[c], 1e-12);
  }
}

TEST(WeatherClouds, ShadeIsTheCoverOfMiddleAndNearCloudsOnly) {
  const testing::Layer layer(board(800, 500), steady(WeatherKind::partly));
  const Clouds& clouds = layer.program->clouds();
  const Weather::Tables& t = Weather::tables();
  const auto centre = [&](int p) {
    const Weather::Place& place = t.PLACES[static_cast<std::size_t>(p)];
    const Double4& box = t.BOX[static_cast<std::size_t>(place.bank)];
    return Double2{clouds.driftX(place, 0) + (box[0] + box[2]) / 2,
                   clouds.rowY(place) + (box[1] + box[3]) / 2};
  };
  // At the centre of a near partly cloud the cover is whole.
  const Double2 near = centre(0);
  EXPECT_NEAR(layer.program->shade(near[0], near[1], 0), 1, 1e-12);
  // A far cloud casts none: place 6 at 0.33, 0.8 lies clear of every other cloud's box.
  const Double2 far = centre(6);
  EXPECT_EQ(layer.program->shade(far[0], far[1], 0), 0);
  // In partly cloudy weather the cloudy-only places cast nothing either.
  const Double2 cloudyOnly = centre(14);
  EXPECT_LT(layer.program->shade(cloudyOnly[0], cloudyOnly[1], 0), 1);
}

}  // namespace
}  // namespace marquo
