// The thermometer on the board: a sky sign whose options carry a temperature draws it beside the
// text, in the box its place gives, never mirrored, with the mercury's tone following the
// temperature; the sky keeps its bodies clear of the same box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/renderer_probe.h"
#include "engine/effects/effects.h"
#include "tests/engine/snapshots/board_shots.h"

namespace marquo::testing {
namespace {

// 2026-01-18 23:00 UTC: a night of new moon, so the sky shows neither sun nor moon and only
// the thermometer differs between a board with a reading and one without.
constexpr double NEW_MOON_NIGHT = 1768777200000.0;

class GpuThermometerOnBoard : public BoardShots {
 protected:
  void SetUp() override {
    BoardShots::SetUp();
    if (HasFatalFailure()) return;
    setOption([](SignOptions& o) { o.fixedNow = NEW_MOON_NIGHT; });
  }

  draw::Bitmap withReading(std::optional<double> celsius, std::int64_t place, bool mirror) {
    setOption([&](SignOptions& o) {
      o.temp = celsius ? std::optional<TempReading>(TempReading(*celsius)) : std::nullopt;
      o.placePin = place;
      o.mirror = mirror;
    });
    return shot(plainBlock("sky", "HI", "sky"), 20);
  }

  // The thermometer's box on the board in pixels for a place, as the place table puts it:
  // the tube 3.6 units in from the edge margin, 0.276 of the height long, digits on the side
  // away from the edge.
  Region thermometerBox(std::int64_t place) const {
    const auto renderer = mEngine->offscreenRenderer();
    const double pitch = renderer && probeOf(*renderer).geometry() ? probeOf(*renderer).geometry()->pitch : 0;
    EXPECT_GT(pitch, 0) << "a sign was drawn";
    const double u = pitch * 1.075;
    const double m = 0.07 * H, v = 0.276 * H;
    double x = m + 3.6 * u, top = (H - v) / 2;
    if (place == 1) x = W - m - 3.6 * u, top = m;
    if (place == 2) top = H - m - v;
    const double left = place == 1 ? x - 42.2 * u : x - 7 * u;
    return {static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top - 7 * u)),
            static_cast<int>(std::ceil(left + 49.2 * u)), static_cast<int>(std::ceil(top + v + 4 * u))};
  }
};

TEST_F(GpuThermometerOnBoard, ATemperatureLightsTheBoxOfItsPlaceOnly) {
  struct Case {
    std::int64_t place;
    bool mirror;
  };
  const Case cases[] = {{0, false}, {1, false}, {2, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "place " << c.place << (c.mirror ? " mirrored" : ""));
    const draw::Bitmap bare = withReading(std::nullopt, c.place, c.mirror);
    const draw::Bitmap shown = withReading(21.0, c.place, c.mirror);
    ASSERT_TRUE(mEngine->bodies().empty()) << "no sun or moon on a new-moon night";
    keepPicture(shown, "thermometer-place" + std::to_string(c.place) + (c.mirror ? "-mirrored" : ""));

    const Region box = thermometerBox(c.place);
    const Region grown{box.x0 - 12, box.y0 - 12, box.x1 + 12, box.y1 + 12};
    const int inside = differing(shown, bare, box);
    const int all = differing(shown, bare, whole());
    EXPECT_GT(inside, 400) << "the tube, mercury and digits light dots in the box";
    EXPECT_LT(all - differing(shown, bare, grown), inside / 50) << "nothing changes away from the box";
    // On the side the place gives: a box wholly in the left or right half of the board. The
    // thermometer is drawn unmirrored on a mirrored board, where the text is mirrored.
    if (c.place == 1) {
      EXPECT_GT(box.x0, W / 2);
    } else {
      EXPECT_LT(box.x1, W / 2);
    }

    // The sky's keep-out box covers the thermometer in the sky's own coordinates, which a
    // mirrored board flips.
    const auto renderer = mEngine->offscreenRenderer();
    ASSERT_TRUE(renderer);
    const std::optional<Effects::KeepOut>& keepOut = probeOf(*renderer).textRoom().keepOut;
    ASSERT_TRUE(keepOut);
    ASSERT_EQ(keepOut->now.size(), 2u) << "thermometer first, then the text";
    const Double4 keep = keepOut->now[0].box;
    double x0 = box.x0 / W, x1 = box.x1 / W;
    if (c.mirror) std::tie(x0, x1) = std::pair(1 - x1, 1 - x0);
    EXPECT_LT(keep[0], x0 + 0.01);
    EXPECT_GT(keep[2], x1 - 0.01);
    EXPECT_LT(keep[1], box.y0 / H + 0.01);
    EXPECT_GT(keep[3], box.y1 / H - 0.01);
  }
}

TEST_F(GpuThermometerOnBoard, TheMercuryTakesTheToneOfTheTemperature) {
  const draw::Bitmap hot = withReading(35.0, 0, false);
  const draw::Bitmap cold = withReading(-15.0, 0, false);
  keepPicture(hot, "thermometer-hot");
  keepPicture(cold, "thermometer-cold");
  const Region box = thermometerBox(0);
  const auto warm = meanColor(hot, box), cool = meanColor(cold, box);
  EXPECT_GT(warm[0], warm[2]) << "red above blue at 35 degrees";
  EXPECT_GT(cool[2], cool[0]) << "blue above red at -15 degrees";
}

TEST_F(GpuThermometerOnBoard, OnlyTheSkyShowsTheThermometer) {
  setOption([](SignOptions& o) {
    o.temp = TempReading(21.0);
    o.placePin = 0;
  });
  const draw::Bitmap star = shot(plainBlock("star", "HI", "star"), 20);
  const Region box = thermometerBox(0);
  setOption([](SignOptions& o) { o.temp.reset(); });
  EXPECT_EQ(differing(star, shot(plainBlock("star", "HI", "star"), 20), box), 0);
}

}  // namespace
}  // namespace marquo::testing
