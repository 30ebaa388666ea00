/*
 * Lays out clock signs and checks the keys, boxes, sizes and opacities that come back. Most tests
 * build a Look with clockLook, change a field or two and hand it to layOut, which fixes one moment
 * and zone; the Laid it returns is then asked for sprites and keys at moments the test picks. The
 * layout moment settles the zone offset and the fitted size, while the moment asked for picks the
 * digits. Sprites come in the order time, seconds, date, battery, with absent ones left out, so
 * tests index them by position.
 */
#include "engine/text/clock_layout.h"

#include <gtest/gtest.h>

#include "engine/text/laid_constants.h"
#include "tests/engine/text/bundled_resources.h"

namespace marquo {
namespace {

constexpr double HOUR = 3600000;
// Thursday 25 December 2025, 00:00 UTC.
constexpr double CHRISTMAS = 1766620800000.0;

Look clockLook(std::optional<std::string> show, bool h24 = false) {
  Look look;
  look.block.clock.on = true;
  look.block.clock.show = std::move(show);
  look.W = 1920;
  look.H = 1080;
  look.h24 = h24;
  return look;
}

// The default moment is 10:20:34.567, since 1234567 ms is 20 minutes 34.567 seconds. Its hour has
// two digits, as do the moments later asked of the result: 10 o'clock, and midnight, shown as 12.
Laid layOut(const Look& look, double now = CHRISTMAS + 10 * HOUR + 1234567, const std::string& zone = "UTC") {
  return Layout::clock(builtResources(), look, 10, 888.8, now, cal::Calendar(zone));
}

// The first three characters of a key are its kind and the bar after it, enough to tell which rows
// were made and in what order.
std::vector<std::string> prefixes(const std::vector<TextSprite>& sprites) {
  std::vector<std::string> out;
  for (const auto& s : sprites) out.push_back(s.key.substr(0, 3));
  return out;
}

TEST(ClockLayout, SpritesForEachShow) {
  using List = std::vector<std::string>;
  struct Case {
    std::optional<std::string> show;
    bool battery;
    List sprites;
  } cases[] = {
      {std::nullopt, false, {"ct|", "cs|"}},
      {"time", true, {"ct|", "cs|"}},  // no date row to carry the battery
      {"date", false, {"cd|"}},
      {"both", false, {"ct|", "cs|", "cd|"}},
      {"both", true, {"ct|", "cs|", "cd|", "cb|"}},
      {"date", true, {"cd|", "cb|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.show.value_or("(absent)") + (c.battery ? " battery" : ""));
    Look look = clockLook(c.show);
    look.block.clock.battery = c.battery;
    // A reading is given in every case, so a missing battery sprite comes from the block's flag or
    // the lack of a date row, not from missing data.
    look.battery = BatteryReading{0.5, false};
    const Laid laid = layOut(look);
    const double now = CHRISTMAS + 10 * HOUR;
    EXPECT_EQ(prefixes(laid.sprites(now)), c.sprites);
    EXPECT_GT(laid.drawn, 0);
    EXPECT_TRUE(laid.cx.has_value());
  }
}

TEST(ClockLayout, KeysFollowTheShownDigits) {
  Look look = clockLook("both");
  const Laid laid = layOut(look);
  const double t = CHRISTMAS + 10 * HOUR + 5 * 60000 + 7000;
  // 10:05:07 in the morning: hour tens and units, colon 0 × 6 + 0, minutes, seconds, am.
  EXPECT_EQ(laid.key(t), "1,0,0,0,5,0,7,0");
  auto now = laid.sprites(t);
  auto later = laid.sprites(t + 1000);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0].key, later[0].key);  // the time row does not change within the minute
  EXPECT_NE(now[1].key, later[1].key);  // the seconds stack does
  EXPECT_EQ(now[2].key, later[2].key);
  // The tails are ten characters long including the bar, so extra text at the front of the last
  // field fails too.
  EXPECT_EQ(now[2].key.substr(now[2].key.size() - 10), "|12.25 THU");
  EXPECT_EQ(now[0].key.substr(now[0].key.size() - 10), "|1,0,0,0,5");
  EXPECT_EQ(now[0].sigma, -1);
  EXPECT_GT(now[1].sigma, 0);
  EXPECT_GT(now[2].sigma, 0);
  // The zone offset taken at layout time is added to every later moment.
  const Laid tokyo = layOut(look, CHRISTMAS + HOUR, "Asia/Tokyo");
  // 01:00 UTC is 10:00 in Tokyo, nine hours ahead. Without the offset the hour would be a lone 1
  // and the key would start "1,6,".
  EXPECT_EQ(tokyo.key(CHRISTMAS + HOUR).substr(0, 4), "1,0,");
}

TEST(ClockLayout, DateRowCountsDaysOrNamesTheWeekday) {
  Look look = clockLook("date");
  look.block.clock.dday = "2025-12-28";
  // From the 25th to the 28th is three days. The text after the last bar is the whole row, so the
  // countdown stands in place of the date and weekday.
  EXPECT_EQ(layOut(look).sprites(CHRISTMAS)[0].key.substr(layOut(look).sprites(CHRISTMAS)[0].key.rfind('|')),
            "|D-3");
  look.block.clock.dday.reset();
  look.block.clock.weekday = false;
  auto key = layOut(look).sprites(CHRISTMAS)[0].key;
  EXPECT_EQ(key.substr(key.rfind('|')), "|12.25");
}

TEST(ClockLayout, BatteryColourAndPulse) {
  // 0.19 and 0.2 sit on either side of the low limit. Charging stops the pulse but keeps the low
  // colour, and 0.995 rounds up to 100.
  struct Case {
    double level;
    bool charging;
    const char* text;
    const char* color;
    bool pulses;
  } cases[] = {
      {0.19, false, "19", "#FF7B5C", true},
      {0.19, true, "19", "#FF7B5C", false},
      {0.2, false, "20", "#F1F4C6", false},
      {0.995, false, "100", "#F1F4C6", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Look look = clockLook("both");
    look.block.clock.battery = true;
    look.battery = BatteryReading{c.level, c.charging};
    const auto sprites = layOut(look).sprites(CHRISTMAS);
    ASSERT_EQ(sprites.size(), 4u);
    const TextSprite& bat = sprites[3];
    // For the first case the tail is "|19|false|#FF7B5C": whatever changes the battery's picture
    // must be in its key.
    const std::string tail =
        std::string("|") + c.text + "|" + (c.charging ? "true" : "false") + "|" + c.color;
    EXPECT_EQ(bat.key.substr(bat.key.size() - tail.size()), tail);
    EXPECT_DOUBLE_EQ(bat.opacity(0), 1);
    if (c.pulses) {
      EXPECT_NEAR(bat.opacity(1000), 0.45, 1e-12);
      // Halfway through the fall from 1 to 0.45 the opacity is their mean, 0.725.
      EXPECT_NEAR(bat.opacity(500), 0.725, 1e-12);
    } else {
      EXPECT_DOUBLE_EQ(bat.opacity(1000), 1);
    }
    EXPECT_EQ(bat.sigma, sprites[2].sigma);
  }
}

TEST(ClockLayout, NoRoomGivesTheEmptyLayout) {
  for (auto [W, H] : {std::pair{0.0, 1080.0}, {1920.0, 0.0}, {10.0, 10.0}}) {
    Look look = clockLook("both");
    look.W = W;
    look.H = H;
    const Laid laid = layOut(look);
    EXPECT_EQ(laid.w, 0);
    EXPECT_EQ(laid.drawn, 0);
    EXPECT_FALSE(laid.cx.has_value());
    EXPECT_TRUE(laid.sprites(CHRISTMAS).empty());
    EXPECT_EQ(laid.key(CHRISTMAS), "");
  }
}

TEST(ClockLayout, SizeSteps) {
  // 0.65 lies midway between the sizes of steps 2 and 3 and goes up. Sizes beyond either end take
  // the end step, and not a number takes step 0.
  struct Case {
    double size;
    std::size_t step;
  } cases[] = {{0.5, 1}, {0.6, 2}, {0.7, 3},   {0.45, 0},   {0.65, 3},
               {0.2, 0}, {1.0, 4}, {1e308, 4}, {-1e308, 0}, {std::nan(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(Layout::sizeStep(c.size), c.step);
  }
}

TEST(ClockLayout, FittedSizeDependsOnHourDigitCountOnly) {
  const Look look = clockLook("time");
  // Each call lays out afresh, because the size is fitted at layout time and not when sprites are
  // asked for. On this 12-hour clock 22:30 shows as 10:30, so it must match 10:00.
  auto drawnAt = [&](int hour, int minute) {
    return layOut(look, CHRISTMAS + hour * HOUR + minute * 60000).drawn;
  };
  EXPECT_EQ(drawnAt(10, 0), drawnAt(12, 59));
  EXPECT_EQ(drawnAt(10, 0), drawnAt(22, 30));
  EXPECT_NE(drawnAt(10, 0), drawnAt(1, 0));
  EXPECT_EQ(drawnAt(1, 0), drawnAt(9, 59));
}

TEST(ClockLayout, PlacesAlignTheRows) {
  for (std::int64_t place : {1, 2}) {
    SCOPED_TRACE(place);
    Look look = clockLook("both");
    look.place = place;
    const Laid laid = layOut(look);
    const auto sprites = laid.sprites(CHRISTMAS);
    ASSERT_EQ(sprites.size(), 3u);
    const draw::Rect stack = sprites[1].box;
    const draw::Rect date = sprites[2].box;
    if (place == 1) {
      // Place 1 lines the rows up on the right, where the seconds end the time row; place 2 lines
      // them up on the left, where the hour starts it.
      EXPECT_NEAR(stack.maxX(), laid.w, 1e-9);
      EXPECT_NEAR(date.maxX(), laid.w, 1e-9);
    } else {
      EXPECT_NEAR(date.x, 0, 1e-9);
      EXPECT_NEAR(sprites[0].box.x, 0, 1e-9);
    }
  }
}

TEST(ClockLayout, FacesThatMeasureAlikeStillGetTheirOwnKeys) {
  // Two segment faces with equal metrics lay out to the same numbers; their sprites must not
  // share keys, or the renderer's tile cache would show one face for the other.
  Look classic = clockLook("both");
  classic.block.digit = "dseg7c";
  Look modern = classic;
  modern.block.digit = "dseg7m";
  Look english = classic;
  Look russian = classic;
  russian.lang = "ru";
  const auto a = layOut(classic).sprites(CHRISTMAS);
  const auto b = layOut(modern).sprites(CHRISTMAS);
  const auto c = layOut(russian).sprites(CHRISTMAS);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), c.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NE(a[i].key, b[i].key);
    EXPECT_NE(a[i].key, c[i].key);
  }
  // An equal look must give an equal key, so the differences above come from the face and the
  // language alone.
  EXPECT_EQ(layOut(english).sprites(CHRISTMAS)[0].key, a[0].key);
}

}  // namespace
}  // namespace marquo
