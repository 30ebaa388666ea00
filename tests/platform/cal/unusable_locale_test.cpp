// Languages and locales from outside input that ICU cannot make a usable locale of.
#include <string>

#include <gtest/gtest.h>

#include "platform/cal/user_settings.h"

namespace marquo {
namespace {

TEST(UnusableLocale, LongLanguageCodesHaveNoDatePattern) {
  const std::string codes[] = {"aaaaaaaaaaaa", std::string(300, 'q'), "aaaaaaaaaaaa-DE"};
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    EXPECT_EQ(cal::bestPattern("Md", code), std::nullopt);
  }
  // A usable language still has its pattern.
  EXPECT_NE(cal::bestPattern("Md", "de"), std::nullopt);
}

TEST(UnusableLocale, LongLocaleNamesGiveNoLanguageTag) {
  EXPECT_EQ(cal::languageTag("aaaaaaaaaaaa_DE.UTF-8"), std::nullopt);
  EXPECT_EQ(cal::languageTag("de_DE.UTF-8"), "de-DE");
}

}  // namespace
}  // namespace marquo
