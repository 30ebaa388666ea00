// Whole frames through the engine on the real GL context: the sample signs, the placement
// cycle and the skipping of still frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "engine/content/samples.h"
#include "engine/core/sign_engine.h"
#include "platform/view/offscreen_view.h"
#include "tests/engine/core/sign_engine_fixture.h"

namespace marquo {
namespace {

// 2026-12-24 22:30 UTC: night, so the sky sample is dark round its text.
constexpr double NIGHT = 1798151400000.0;

struct Region {
  int x0, y0, x1, y1;
};

// The share of pixels in a region whose brightest channel is at least `level`.
double litShare(const draw::Bitmap& image, Region r, int level = 150) {
  int lit = 0, all = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x, ++all) {
      const auto p = image.pixel(x, y);
      if (std::max({p[0], p[1], p[2]}) >= level) ++lit;
    }
  return all ? static_cast<double>(lit) / all : 0;
}

class GpuSignEngineFrames : public EngineTest {
 protected:
  void SetUp() override {
    makeIt(true);
    setOption([](SignOptions& o) {
      o.lang = "en";
      o.textDrift = false;
      o.fixedNow = NIGHT;
    });
  }
};

TEST_F(GpuSignEngineFrames, EverySampleSignLightsDotsWhereItsTextStands) {
  const Library library = Samples::library("en", NIGHT);
  ASSERT_EQ(library.blocks.size(), 12u);
  const Region band{0, 250, 1280, 470};  // the text's row across the middle of the board
  for (const Block& block : library.blocks) {
    SCOPED_TRACE(block.id + " " + std::string(block.effect.text()) + " " + std::string(block.motion.text()));
    mEngine->setContent(SignContent{library, Source::block(block.id), std::nullopt});
    // Sliding text enters from the edge at its cue and crosses the board: look at moments
    // spread over one pass until the text is in view.
    const double pass = mEngine->passSeconds(block, 1280, 720);
    double best = 0;
    mEngine->restart();
    for (int k = 0; k < 4 && best <= 0.02; ++k) {
      const auto shot = mEngine->snapshot(1280, 720, 1, 30 + k * pass / 4, SignEngine::Readback::Image);
      ASSERT_TRUE(shot.image);
      ASSERT_EQ(shot.image->width(), 1280);
      best = std::max(best, litShare(*shot.image, band));
    }
    EXPECT_GT(best, 0.02);
    EXPECT_EQ(mEngine->showing(), block.id);
  }
}

TEST_F(GpuSignEngineFrames, ThePlacementCycleMovesTheSignOverTheThreePlaces) {
  mEngine->setContent(SignContent::block(stillBlock("still", "HI")));
  setOption([](SignOptions& o) { o.places = true; });
  const Region centre{480, 240, 800, 480}, bottomRight{880, 460, 1280, 720}, topLeft{0, 0, 400, 260};
  struct Case {
    double t;
    Region lit;
    std::vector<Region> dark;
  };
  const Case cases[] = {
      {10, centre, {bottomRight, topLeft}},
      {610, bottomRight, {centre, topLeft}},
      {1210, topLeft, {centre, bottomRight}},
      {1810, centre, {bottomRight, topLeft}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    mEngine->restart();
    const auto shot = mEngine->snapshot(1280, 720, 1, c.t, SignEngine::Readback::Image);
    ASSERT_TRUE(shot.image);
    EXPECT_GT(litShare(*shot.image, c.lit), 0.02);
    for (const Region& dark : c.dark) EXPECT_LT(litShare(*shot.image, dark), 0.002);
  }
}

TEST_F(GpuSignEngineFrames, AStillSignIsDrawnOnceUntilItsSignatureChanges) {
  mEngine->setContent(SignContent::block(stillBlock("still", "OPEN")));
  auto view = std::make_shared<view::OffscreenView>(320, 180, 1);
  mEngine->attach(view);
  mEngine->start();
  for (int frame = 0; frame < 60 * 60; ++frame) {  // one minute at 60 frames a second
    view->frame();
    mClocks->media += 1.0 / 60;
  }
  EXPECT_EQ(view->presented(), 1);
  const auto renderer = mEngine->rendererOf(*view);
  ASSERT_TRUE(renderer);
  EXPECT_FALSE(renderer->lastSignature().empty());

  setOption([](SignOptions& o) { o.mirror = true; });
  view->frame();
  EXPECT_EQ(view->presented(), 2);
  mEngine->setContent(SignContent::block(stillBlock("still", "SHUT")));
  for (int frame = 0; frame < 30; ++frame) {
    mClocks->media += 1.0 / 60;
    view->frame();
  }
  EXPECT_EQ(view->presented(), 3);
}

// A still clock that shows only the date is laid out again when its hour or its zone's offset
// turns, and drawn again on exactly the first frame after it: at 13:00 in UTC, and in Berlin when
// its clocks go from 02:00 to 03:00 (01:00 UTC on 29 March 2026), on the fixed and the wall clock.
TEST_F(GpuSignEngineFrames, AStillDateClockIsDrawnAgainOnTheFirstFrameOfANewHour) {
  struct Case {
    const char* zone;
    double turn;  // ms since 1970
    bool wall;    // on the wall clock, else on a fixed time
  };
  const Case cases[] = {
      {"UTC", 1798203600000.0, false},  // 2026-12-25 13:00 UTC
      {"Europe/Berlin", 1774746000000.0, false},
      {"Europe/Berlin", 1774746000000.0, true},
  };
  Block clock = stillBlock("clock", "");
  clock.segments.clear();
  clock.clock.on = true;
  clock.clock.show = "date";
  mEngine->setContent(SignContent::block(clock));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + (c.wall ? " on the wall clock" : " on a fixed time"));
    // Frame 90 comes 10 ms after the turn, frame 89 6.7 ms before it.
    const double first = c.turn - 1490;
    mClocks->wall = first;
    setOption([&](SignOptions& o) {
      o.timeZone = c.zone;
      o.fixedNow = c.wall ? std::nullopt : std::optional<double>(first);
    });
    auto view = std::make_shared<view::OffscreenView>(320, 180, 1);
    mEngine->attach(view);
    mEngine->start();
    for (int frame = 0; frame < 180; ++frame) {
      view->frame();
      ASSERT_EQ(view->presented(), frame < 90 ? 1 : 2) << "frame " << frame;
      mClocks->media += 1.0 / 60;
      mClocks->wall += 1000.0 / 60;
    }
    mEngine->stop();
    mEngine->detach(*view);
  }
}

// A figure with a new key draws the still sign again; the same figure set again does not.
TEST_F(GpuSignEngineFrames, AStillSignIsDrawnAgainForANewFigure) {
  mEngine->setContent(SignContent::block(stillBlock("still", "OPEN")));
  auto view = std::make_shared<view::OffscreenView>(320, 180, 1);
  mEngine->attach(view);
  mEngine->start();
  const auto frames = [&](int count) {
    for (int frame = 0; frame < count; ++frame) {
      view->frame();
      mClocks->media += 1.0 / 60;
    }
    return view->presented();
  };
  EXPECT_EQ(frames(10), 1);
  SignFigure figure;
  figure.key = "thermometer 21";
  mEngine->setFigure(figure);
  EXPECT_EQ(frames(10), 2);
  mEngine->setFigure(figure);
  EXPECT_EQ(frames(10), 2);
  figure.key = "thermometer 22";
  mEngine->setFigure(figure);
  EXPECT_EQ(frames(10), 3);
  mEngine->setFigure(std::nullopt);
  EXPECT_EQ(frames(10), 4);
}

}  // namespace
}  // namespace marquo
