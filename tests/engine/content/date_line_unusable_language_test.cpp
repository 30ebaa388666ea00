// The date line of a language that ICU cannot make a locale of.
#include <string>

#include <gtest/gtest.h>

#include "engine/content/date_line.h"
#include "platform/cal/calendar.h"

namespace marquo {
namespace {

// Thursday 25 December 2025, 12:00 UTC.
constexpr double CHRISTMAS_NOON = 1766664000000.0;

TEST(DateLineUnusableLanguage, LongLanguageCodesFallBackToTheMonthFirst) {
  const cal::Calendar calendar("UTC");
  for (const std::string code : {"aaaaaaaaaaaa", "aaaaaaaaaaaa-DE"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(DateLine::label(CHRISTMAS_NOON, code, true, calendar), "12.25 THU");
  }
  EXPECT_EQ(DateLine::label(CHRISTMAS_NOON, "de", true, calendar), "25.12 THU");
}

}  // namespace
}  // namespace marquo
