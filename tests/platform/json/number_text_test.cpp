/*
 * Pins the decimal text made for doubles: the shortest digits that read back to the same value,
 * without an exponent and with at least one digit after the point. The same text must come out
 * under a locale with a decimal comma, and when appended to an existing string.
 */
#include "platform/json/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

namespace marquo {
namespace {

struct NumberCase {
  double value;
  const char* text;
};

TEST(NumberText, ShortestRoundTripWithoutExponent) {
  const NumberCase cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {100000.0, "100000.0"},
      {0.6, "0.6"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-2.5, "-2.5"},
      {1e-7, "0.0000001"},
      {1.25e-10, "0.000000000125"},
      {1e21, "1000000000000000000000.0"},
      {123456.789, "123456.789"},
      {1.0 / 3.0, "0.3333333333333333"},
      {2.5e-8, "0.000000025"},
      {4503599627370497.0, "4503599627370497.0"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberText(c.value), c.text);
    // NaN compares unequal even to itself, so values that are not finite are checked by their text
    // alone.
    if (std::isfinite(c.value)) {
      // Equality treats -0.0 and 0.0 as the same, so the sign of zero is covered by the text
      // comparison above.
      EXPECT_EQ(std::stod(numberText(c.value)), c.value);
    }
  }
}

TEST(NumberText, IgnoresTheProcessLocale) {
  // A locale with a decimal comma (setup/setup.sh generates it) must not change the text.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = previous ? previous : "C";
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is missing: run setup/setup.sh";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%g", 0.75);
  const std::string comma = printed;
  EXPECT_EQ(numberText(0.75), "0.75");
  EXPECT_EQ(numberText(1234.5), "1234.5");
  std::setlocale(LC_ALL, saved.c_str());
  // Checked after the locale is restored; without the comma, the two results above would prove
  // nothing.
  EXPECT_EQ(comma, "0,75");  // the switch took hold
}

TEST(NumberText, AppendsToAKey) {
  std::string key = "t|";
  appendNumber(key, 12.0);
  key += '|';
  appendNumber(key, 0.5);
  EXPECT_EQ(key, "t|12.0|0.5");
}

}  // namespace
}  // namespace marquo
