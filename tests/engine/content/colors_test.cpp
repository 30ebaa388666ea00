/*
 * Checks how `Colors::rgb` turns a text into three channels, with each expected colour given as
 * one 24-bit number and white for texts that cannot be read.
 */
#include "engine/content/colors.h"

#include <gtest/gtest.h>

namespace marquo {
namespace {

TEST(ColorsRgb, ParsesTrimsAndFallsBackToWhite) {
  struct Case {
    const char* text;
    std::uint32_t value;
  };
  // Short digits are read as a number, not widened: "#FFF" is 0x000FFF, so red is 0, green 15/255
  // and blue 1. Digits after the sixth are ignored.
  const Case cases[] = {
      {"#FFD60A", 0xFFD60A},
      {"FFD60A", 0xFFD60A},
      {"#ffd60a", 0xFFD60A},
      {" \t#FFD60A\t ", 0xFFD60A},
      {"#FFD60A80", 0xFFD60A},
      {"#FFD60A\n", 0xFFD60A},
      {"#FFF", 0x000FFF},
      {"#+12345", 0x012345},
      {"", 0xFFFFFF},
      {"#", 0xFFFFFF},
      {"#G00000", 0xFFFFFF},
      {"##FFD60A", 0xFFFFFF},
      {"#FFD6A\n", 0xFFFFFF},
      {"\n#FFD60A", 0xFFFFFF},
      {"#-12345", 0xFFFFFF},
      {"#+", 0xFFFFFF},
      {"#00000", 0x000000},
      {"#12 456", 0xFFFFFF},
      {"#FFFFF\xCC\x81", 0xFFFFFF},  // the sixth character carries a combining mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto [r, g, b] = Colors::rgb(c.text);
    EXPECT_EQ(r, static_cast<float>((c.value >> 16) & 0xFF) / 255.0f);
    EXPECT_EQ(g, static_cast<float>((c.value >> 8) & 0xFF) / 255.0f);
    EXPECT_EQ(b, static_cast<float>(c.value & 0xFF) / 255.0f);
  }
}

}  // namespace
}  // namespace marquo
