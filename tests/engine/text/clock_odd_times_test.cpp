// Clocks laid out and drawn at wall times the calendar cannot hold: not a number, infinite, or
// far beyond its range, as an engine time that overflows makes them.
#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/text/clock_layout.h"
#include "engine/text/clock_line.h"
#include "engine/text/layout_draw.h"
#include "platform/draw/recording_canvas.h"
#include "tests/engine/text/bundled_resources.h"

namespace marquo {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

std::vector<int> picksOf(const std::string& key) {
  std::vector<int> picks;
  std::istringstream in(key);
  for (std::string part; std::getline(in, part, ',');) picks.push_back(std::stoi(part));
  return picks;
}

TEST(ClockAtOddTimes, NonFiniteAndOutOfRangeWallTimesGiveASaneClock) {
  const double times[] = {std::nan(""), INF, -INF, 1e308, -1e308, 1e20, -1e20};
  for (const bool h24 : {false, true}) {
    for (const double now : times) {
      SCOPED_TRACE(std::to_string(now) + (h24 ? " 24-hour" : " 12-hour"));
      Look look;
      look.block.clock.on = true;
      look.block.clock.show = "both";
      look.W = 640;
      look.H = 360;
      look.h24 = h24;
      const Laid laid = Layout::clock(builtResources(), look, 4, 300, now, cal::Calendar("Europe/Berlin"));
      ASSERT_GT(laid.drawn, 0);
      // Hour digits, colon, minutes, seconds and (12-hour) the am/pm mark, each a valid pick.
      const std::vector<int> picks = picksOf(laid.key(now));
      ASSERT_GE(picks.size(), 6u);
      for (const int pick : picks) {
        EXPECT_GE(pick, 0);
        EXPECT_LT(pick, 60);
      }
      const std::vector<TextSprite> sprites = laid.sprites(now);
      ASSERT_EQ(sprites.size(), 3u);
      for (const TextSprite& sprite : sprites) {
        draw::RecordingCanvas canvas;
        sprite.draw(canvas);
        EXPECT_FALSE(canvas.calls(draw::RecordingCanvas::Op::Glyphs).empty()) << sprite.key;
      }
    }
  }
}

TEST(ClockAtOddTimes, NotANumberShowsMidnightAsThePicksDo) {
  Look look;
  look.block.clock.on = true;
  look.W = 640;
  look.H = 360;
  const Laid laid = Layout::clock(builtResources(), look, 4, 300, std::nan(""), cal::Calendar("UTC"));
  // 12:00:00 am: hour tens 1 and units 2, colon 2 × 6 + 0, minutes and seconds 0, "am".
  EXPECT_EQ(laid.key(std::nan("")), "1,2,12,0,0,0,0,0");
}

TEST(ClockAtOddTimes, HourDigitsOutsideTheGlyphsArePlacedAsZero) {
  const Pen pen = Pen::text("jost");
  const Layout::LineGlyphs g = Layout::lineGlyphs(builtResources(), "#FFFFFF", pen, pen, 100, std::nullopt,
                                                  Layout::Shape{}, std::nullopt);
  // "-3" or a three-digit number are not an hour's digits: the last two are placed, 14 as 0.
  const Layout::LineLayout line = Layout::lineLayout(g, {-3, 14, 7}, true, 0, 0);
  ASSERT_EQ(line.time.size(), 5u);  // two hour digits, the colon, two minute digits
  EXPECT_EQ(line.time[0].cell, g.hour[0].para->w());
  EXPECT_EQ(line.time[1].cell, g.hour[7].para->w());
  const Layout::LineLayout negative = Layout::lineLayout(g, {-3}, true, 0, 0);
  ASSERT_EQ(negative.time.size(), 4u);
  EXPECT_EQ(negative.time[0].cell, g.hour[0].para->w());
}

}  // namespace
}  // namespace marquo
