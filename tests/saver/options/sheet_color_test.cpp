/*
 * Runs Sheet::color over a table of texts and checks each result's three channels, its full alpha
 * and its RGB spec.
 */
#include <gtest/gtest.h>

#include "saver/options/sheet.h"

namespace marquo {
namespace {

TEST(SheetColor, ReadsTheDigitsAfterTheFirstCharacterAndFallsBackToWhite) {
  struct Case {
    const char* text;
    int red, green, blue;
  };
  // Missing leading digits count as zero: FFF reads as 0x000FFF, giving 0, 15, 255. Of seven
  // digits the low 24 bits count: 1FF4438 gives FF4438.
  const Case cases[] = {
      {"#FF4438", 255, 68, 56},      {"#ff4438", 255, 68, 56},     {"#FFF", 0, 15, 255},
      {"#", 255, 255, 255},          {"", 255, 255, 255},          {"#GG0000", 255, 255, 255},
      {"FF0000", 15, 0, 0},          {"#FFFFFFFF", 255, 255, 255}, {"#1FF4438", 255, 68, 56},
      {"#100000000", 255, 255, 255}, {"#00FF00 ", 255, 255, 255},  {"·123456", 0x12, 0x34, 0x56},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.text);
    const QColor color = Sheet::color(expected.text);
    EXPECT_EQ(color.red(), expected.red);
    EXPECT_EQ(color.green(), expected.green);
    EXPECT_EQ(color.blue(), expected.blue);
    EXPECT_EQ(color.alpha(), 255);
    EXPECT_EQ(color.spec(), QColor::Rgb);
  }
}

}  // namespace
}  // namespace marquo
