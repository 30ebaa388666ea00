// The sky sign over one day in one place, through the engine's snapshot: the engine reports the
// sun by day and the moon by night, each disc is drawn where its reported position says, and
// the sky's colour follows the day: a bright blue top at noon, a dark one at night, a warm
// horizon at dawn and dusk.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/renderer_probe.h"
#include "platform/cal/calendar.h"
#include "tests/engine/snapshots/board_shots.h"

namespace marquo::testing {
namespace {

// Berlin on the night after the full moon of 3 January 2026, so the moon is nearly full.
constexpr const char* ZONE = "Europe/Berlin";
constexpr double T = 20;  // engine seconds the sign has been showing

class GpuSkyDayOnBoard : public BoardShots {
 protected:
  void SetUp() override {
    BoardShots::SetUp();
    if (HasFatalFailure()) return;
    setOption([](SignOptions& o) { o.timeZone = ZONE; });
    const cal::Calendar calendar(ZONE);
    mMidnight = calendar.date(2026, 1, 4).value_or(0);
    ASSERT_GT(mMidnight, 0);
    // The day's sunrise, noon and sunset as the sky itself resolves them.
    shotAt(12 * 3600);
    const auto renderer = mEngine->offscreenRenderer();
    ASSERT_TRUE(renderer && probeOf(*renderer).fx() && probeOf(*renderer).fx()->day);
    mDay = *probeOf(*renderer).fx()->day;
    ASSERT_EQ(mDay.polar, 0);
    ASSERT_GT(mDay.moon, 0.9);
  }

  // The sky sign at a local time of day (seconds after midnight).
  draw::Bitmap shotAt(double seconds) {
    setOption([&](SignOptions& o) { o.fixedNow = mMidnight + 1000 * (seconds - T); });
    return shot(plainBlock("sky", "HI", "sky"), T);
  }

  double mMidnight = 0;
  SkyDay mDay;
};

// The mean colour of a region, leaving out every pixel within 2.5 radii of a body.
std::array<double, 3> skyColor(const draw::Bitmap& image, Region r, const std::vector<SkyBody>& bodies) {
  std::array<double, 3> sum{0, 0, 0};
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      bool near = false;
      for (const SkyBody& b : bodies) near = near || std::hypot(x - b.x, y - b.y) < 2.5 * b.r;
      if (near) continue;
      const auto p = image.pixel(x, y);
      for (std::size_t c = 0; c < 3; ++c) sum[c] += p[c];
      ++n;
    }
  for (double& v : sum) v /= std::max(1, n);
  return sum;
}

// The mean brightness of the pixels whose distance from a body's centre lies in [from, to)
// radii.
double ringBrightness(const draw::Bitmap& image, const SkyBody& b, double from, double to) {
  double sum = 0;
  int n = 0;
  const int reach = static_cast<int>(std::ceil(to * b.r));
  for (int y = static_cast<int>(b.y) - reach; y <= static_cast<int>(b.y) + reach; ++y)
    for (int x = static_cast<int>(b.x) - reach; x <= static_cast<int>(b.x) + reach; ++x) {
      const double d = std::hypot(x - b.x, y - b.y) / b.r;
      if (d < from || d >= to || x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      sum += brightness(image, x, y);
      ++n;
    }
  return n ? sum / n : 0;
}

TEST_F(GpuSkyDayOnBoard, TheSunAndMoonShowWhereTheEngineSaysAndTheSkyFollowsTheDay) {
  struct Moment {
    const char* name;
    double seconds;
    bool sun;      // the sun is up, else the moon
    Region where;  // the part of the board the body's arc puts it in
    bool mirror = false;
  };
  const int w = static_cast<int>(W), h = static_cast<int>(H);
  const Moment moments[] = {
      {"night", 0.5 * 3600, false, {0, 0, w, h / 4}},  // the moon near the top of its arc
      {"dawn", mDay.rise + 20 * 60, true, {0, h / 2, w / 4, h}},
      {"noon", mDay.noon, true, {0, 0, w, h / 4}},
      {"dusk", mDay.set - 15 * 60, true, {3 * w / 4, h / 2, w, h}},
      {"dusk-mirrored", mDay.set - 15 * 60, true, {0, h / 2, w / 4, h}, true},
  };
  const Region top{0, 0, w, h / 9}, horizon{0, h - h / 9, w, h};
  std::map<std::string, std::array<double, 3>> tops, horizons;

  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    setOption([&](SignOptions& o) { o.mirror = m.mirror; });
    const draw::Bitmap image = shotAt(m.seconds);
    keepPicture(image, std::string("sky-") + m.name);
    const std::vector<SkyBody> bodies = mEngine->bodies();
    ASSERT_EQ(bodies.size(), 1u) << "the sun by day, the moon by night, never both";
    const SkyBody& body = bodies[0];
    EXPECT_EQ(body.sun, m.sun);
    EXPECT_GT(body.color[3], 0.5f);
    EXPECT_GT(body.r, 10);
    EXPECT_TRUE(body.x >= m.where.x0 && body.x < m.where.x1 && body.y >= m.where.y0 && body.y < m.where.y1)
        << "at " << body.x << ", " << body.y;

    // The disc is drawn where the engine says: bright dots inside its radius, a dim sky two to
    // three radii out.
    const double disc = ringBrightness(image, body, 0, 0.6);
    EXPECT_GT(disc, 90);
    EXPECT_LT(ringBrightness(image, body, 2, 3), disc / 2);

    tops[m.name] = skyColor(image, top, bodies);
    horizons[m.name] = skyColor(image, horizon, bodies);
  }

  const auto sum = [](const std::array<double, 3>& c) { return c[0] + c[1] + c[2]; };
  const auto warmth = [](const std::array<double, 3>& c) { return c[0] / std::max(1.0, c[2]); };
  EXPECT_GT(sum(tops["noon"]), 2 * sum(tops["night"])) << "a brighter sky at noon";
  EXPECT_GT(tops["noon"][2], tops["noon"][0] + 10) << "and a blue one";
  EXPECT_GT(warmth(horizons["dusk"]), 2 * warmth(horizons["noon"])) << "a warm horizon at dusk";
  EXPECT_GT(warmth(horizons["dawn"]), 2 * warmth(horizons["noon"])) << "and at dawn";
}

// A sky kept on one renderer follows a wall clock that jumps within the day: the program built
// at dawn is not kept for a frame at dusk.
TEST_F(GpuSkyDayOnBoard, ANewFixedTimeOnTheSameDayMovesTheSunOnTheSameRenderer) {
  shotAt(mDay.rise + 20 * 60);
  const auto renderer = mEngine->offscreenRenderer();
  ASSERT_EQ(mEngine->bodies().size(), 1u);
  EXPECT_LT(mEngine->bodies()[0].x, W / 4);

  setOption([&](SignOptions& o) { o.fixedNow = mMidnight + 1000 * (mDay.set - 15 * 60 - T); });
  shot(plainBlock("sky", "HI", "sky"), T);
  EXPECT_EQ(mEngine->offscreenRenderer(), renderer);
  ASSERT_EQ(mEngine->bodies().size(), 1u);
  EXPECT_GT(mEngine->bodies()[0].x, 3 * W / 4) << "the sun low in the west, as at dusk";
}

}  // namespace
}  // namespace marquo::testing
