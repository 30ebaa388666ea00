// Clouds, sun and moon kept clear of the text's keep-out boxes.
#include "engine/effects/sky/sky_keep_out.h"

#include <gtest/gtest.h>

#include <cmath>

namespace marquo {
namespace {

using Effects::KeepOut;
using Effects::KeepOutBox;

// A frame's keep-out boxes.
struct Boxes {
  explicit Boxes(KeepOut k) : keepOut(std::move(k)) {}
  std::optional<KeepOut> keepOut;
};

KeepOut only(std::vector<KeepOutBox> now) {
  return KeepOut{.was = now, .now = now, .mix = 1};
}

constexpr double H = 500;
constexpr Effects::RowExtent ROW{-18, 18};

TEST(SkyKeepOut, CloudRowsMoveToTheNearerSideOfTheText) {
  EXPECT_EQ(Effects::cloudRow(std::nullopt, 230, 0, H, ROW), 230);  // no boxes yet
  const KeepOutBox middle{{0.1, 0.4, 0.9, 0.6}, 1};                 // y 200...300
  const Boxes boxes(only({middle}));
  struct Case {
    const char* what;
    double y;
    int k;
    double row;
  };
  const Case cases[] = {
      {"nearer above", 230, 0, 200 - 18},
      {"nearer below", 280, 0, 300 + 18},
      {"second of a family", 230, 1, 200 - 18 - 21.6},
      {"third of a family", 230, 2, 200 - 18 - 43.2},
      {"fourth starts again", 230, 3, 200 - 18},
      {"clear of the text", 100, 0, 100},
      {"touching is not overlapping", 182, 0, 182},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(Effects::cloudRow(boxes.keepOut, c.y, c.k, H, ROW), c.row);
  }
}

TEST(SkyKeepOut, CloudRowsFallBackWhenTheNearerSideIsBlockedOrOffTheCanvas) {
  {
    // Above would leave the canvas.
    const Boxes boxes(only({{{0, 0.02, 1, 0.5}, 1}}));
    EXPECT_DOUBLE_EQ(Effects::cloudRow(boxes.keepOut, 40, 0, H, ROW), 250 + 18);
  }
  {
    // Above would run into a second box (150...190) that the row itself does not touch.
    const Boxes boxes(only({{{0.1, 0.4, 0.9, 0.6}, 1}, {{0.2, 0.3, 0.4, 0.38}, 1}}));
    EXPECT_DOUBLE_EQ(Effects::cloudRow(boxes.keepOut, 230, 0, H, ROW), 318);
  }
  {
    // Text over the whole height: the row stays.
    const Boxes boxes(only({{{0, 0, 1, 1}, 1}}));
    EXPECT_DOUBLE_EQ(Effects::cloudRow(boxes.keepOut, 230, 0, H, ROW), 230);
  }
  {
    // Half way through a place change from no text to the middle box.
    const Boxes boxes(KeepOut{.was = {}, .now = {{{0.1, 0.4, 0.9, 0.6}, 1}}, .mix = 0.5});
    EXPECT_DOUBLE_EQ(Effects::cloudRow(boxes.keepOut, 230, 0, H, ROW), (230 + 182) / 2.0);
  }
}

TEST(SkyKeepOut, SunAndMoonPassAboveOrBelowTheTextAndAsideWhenClose) {
  const double w = 800;
  const Double2 free = Effects::dodge(std::nullopt, 10, 100, w, H);
  EXPECT_EQ(free, (Double2{10, 100}));  // no boxes: unchanged, margins and all

  const KeepOutBox below{{0.3, 0.3, 0.7, 0.5}, 1};  // x 240...560, y 150...250
  const KeepOutBox above{{0.3, 0.3, 0.7, 0.5}, -1};
  struct Case {
    const char* what;
    KeepOut boxes;
    double x, y;
    double rx, ry;
  };
  const Case cases[] = {
      {"far from every box", only({{{0.05, 0.5, 0.3, 0.7}, 1}}), 600, 100, 600, 100},
      {"no boxes keeps the margin", only({}), 10, 100, 58, 100},
      {"at the bottom edge, side +1: pushed below", only({below}), 400, 250, 400, 284},
      {"at the top edge, side -1: pushed above", only({above}), 400, 150, 400, 116},
      {"in the middle: pushed sideways to the open side", only({below}), 400, 200, 206, 200},
      {"half way through a place change", KeepOut{.was = {}, .now = {below}, .mix = 0.5}, 400, 250, 400, 267},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Boxes boxes(c.boxes);
    const Double2 p = Effects::dodge(boxes.keepOut, c.x, c.y, w, H);
    EXPECT_NEAR(p[0], c.rx, 1e-9);
    EXPECT_NEAR(p[1], c.ry, 1e-9);
  }
}

TEST(SkyKeepOut, FlatBoxDoesNotMakeTheBodyVanish) {
  // A text box of no height, crossed at its own line and beside it.
  const Boxes boxes(only({{{0.3, 0.4, 0.7, 0.4}, 1}}));
  for (const double y : {0.4 * H, 0.4 * H - 3, 0.4 * H + 3}) {
    SCOPED_TRACE(y);
    const Double2 p = Effects::dodge(boxes.keepOut, 400, y, 800, H);
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
  }
  // On the line itself the body is not thrown to the top margin.
  EXPECT_DOUBLE_EQ(Effects::dodge(boxes.keepOut, 400, 0.4 * H, 800, H)[1], 0.4 * H);
}

TEST(SkyKeepOut, PathBelowTheHorizonMayStayBelowTheMargin) {
  const Boxes boxes(only({}));
  // Nine px below the bottom edge, where the arcs start and end.
  EXPECT_EQ(Effects::dodge(boxes.keepOut, 400, H + 9, 800, H), (Double2{400, H + 9}));
  EXPECT_EQ(Effects::dodge(boxes.keepOut, 400, 5, 800, H), (Double2{400, 0.07 * H + 23}));
}

}  // namespace
}  // namespace marquo
