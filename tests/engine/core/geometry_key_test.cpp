/*
 * Tests the text key that decides whether two frames can share one layout. frameOf puts a block
 * into an 800 × 450 look at a fixed moment; the tests then alter single inputs and compare what
 * GeometryKey::text writes. An input that bears on the layout must change the key, while a passing
 * minute, or a second that keeps the digit count, must not. A frame without block and look gives
 * an empty key.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/geometry_key.h"

namespace marquo {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr double NOW = 1.7e12;

FrameState frameOf(const Block& block) {
  FrameState st;
  st.block = block;
  Look look;
  look.block = block;
  look.W = 800;
  look.H = 450;
  st.look = look;
  st.now = NOW;
  return st;
}

Block clockBlock() {
  Block block;
  block.id = "fixed";
  block.clock.on = true;
  return block;
}

TEST(FrameGeometryKey, EveryLayoutInputChangesTheKey) {
  const FrameState base = frameOf(clockBlock());
  const std::string key = GeometryKey::text(base, 800, 450);
  // With position 0, rfind can match only at the very start, so this pins the order and number
  // format of the leading fields.
  EXPECT_EQ(key.rfind("800.0x450.0|3|0.0|1.0|1.0|en|false|0|1.0|{", 0), 0u) << key;
  EXPECT_EQ(key.substr(key.size() - 8), "|10|14|0") << key;  // 22:13 on a 12-hour clock, the 14th, UTC

  struct Change {
    const char* what;
    std::function<void(FrameState&)> apply;
  };
  const Change changes[] = {
      {"dots", [](FrameState& s) { s.look->dots = 4; }},
      {"pitch", [](FrameState& s) { s.look->pitch = 9; }},
      {"clock scale", [](FrameState& s) { s.look->clockScale = 0.7; }},
      {"effect scale", [](FrameState& s) { s.look->fxScale = 2; }},
      {"language", [](FrameState& s) { s.look->lang = "de"; }},
      {"24-hour clock", [](FrameState& s) { s.look->h24 = true; }},
      {"place alignment", [](FrameState& s) { s.look->place = 2; }},
      {"motion speed", [](FrameState& s) { s.look->motionSpeed = 2; }},
      {"block", [](FrameState& s) { s.look->block.clock.color = "#FF0000"; }},
      {"hour", [](FrameState& s) { s.now += 3600e3; }},
      {"battery appears",
       [](FrameState& s) {
         s.look->battery = BatteryReading{0.5, false};
       }},
      {"time zone", [](FrameState& s) { s.cal = cal::Calendar("Europe/Berlin"); }},
  };
  // Each change gets a fresh copy of base, so one cannot hide another. Berlin is an hour ahead of
  // UTC in November: 22:13 becomes 23:13 and the hour in the key goes from 10 to 11.
  for (const auto& change : changes) {
    FrameState changed = base;
    change.apply(changed);
    EXPECT_NE(GeometryKey::text(changed, 800, 450), key) << change.what;
  }
  EXPECT_NE(GeometryKey::text(base, 801, 450), key);
  FrameState later = base;
  later.now += 60e3;  // the minutes come from the sprites, not from a new layout
  EXPECT_EQ(GeometryKey::text(later, 800, 450), key);
  const FrameState nothing;
  EXPECT_EQ(GeometryKey::text(nothing, 800, 450), "");
}

TEST(FrameGeometryKey, BatteryIsWrittenAsAWholePercentAndGoesWithTheReading) {
  FrameState st = frameOf(clockBlock());
  // 45.5 percent is rounded to 46; cutting off the fraction would give 45.
  st.look->battery = BatteryReading{0.455, true};
  const std::string with = GeometryKey::text(st, 800, 450);
  EXPECT_NE(with.find("|10|14|46|true|0"), std::string::npos) << with;
  st.look->battery.reset();
  EXPECT_EQ(GeometryKey::text(st, 800, 450).find("|46|"), std::string::npos);
}

TEST(FrameGeometryKey, CountdownKeysChangeWithTheDigitCountOnly) {
  Block block;
  block.id = "fixed";
  Dday dday;
  dday.on = true;
  dday.date = "2023-11-15";
  dday.form = "hms";
  dday.time = 0;
  block.dday = dday;
  // 10 h 00 min 00 s, then 9:59:59, then 9:59:58 before the target (local midnight, UTC).
  const double target = 1700006400000;
  // From ten to nine the hours lose a digit, which changes the layout; between 9:59:59 and 9:59:58
  // only a digit's value differs.
  FrameState ten = frameOf(block), nine = ten, nineLater = ten;
  ten.now = target - 10 * 3600e3;
  nine.now = ten.now + 1000;
  nineLater.now = ten.now + 2000;
  EXPECT_NE(GeometryKey::text(ten, 800, 450), GeometryKey::text(nine, 800, 450));
  EXPECT_EQ(GeometryKey::text(nine, 800, 450), GeometryKey::text(nineLater, 800, 450));
  EXPECT_NE(GeometryKey::text(nine, 800, 450).find("|before|1|[\"d1\", \"h1\", \"hh1\", \"m2\", \"s2\"]"),
            std::string::npos)
      << GeometryKey::text(nine, 800, 450);
}

}  // namespace
}  // namespace marquo
