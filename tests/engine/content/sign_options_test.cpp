/*
 * Checks which option defaults are taken from the user's language, locale and zone, and that
 * desk() sets four fields and leaves the rest alone.
 */
#include "engine/content/sign_options.h"

#include <gtest/gtest.h>

#include "platform/cal/user_settings.h"

namespace marquo {
namespace {

TEST(SignOptions, DefaultsComeFromTheUsersSettings) {
  struct Case {
    cal::UserSettings user;
    const char* lang;
    bool h24;
  };
  // An empty language list gives "en". The 24-hour choice varies by region and not just by
  // language: en_US is false and en_GB true.
  const Case cases[] = {
      {{{}, "en_US", "America/New_York"}, "en", false},
      {{{"de-DE", "en"}, "de_DE", "Europe/Berlin"}, "de-DE", true},
      {{{"ja"}, "ja_JP", "Asia/Tokyo"}, "ja", true},
      {{{"en-GB"}, "en_GB", "Europe/London"}, "en-GB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.zone);
    // Must be in place before the options are constructed, because the defaults are read at that
    // point.
    cal::UserOverride user(c.user);
    const SignOptions options;
    EXPECT_EQ(options.lang, c.lang);
    EXPECT_EQ(options.h24, c.h24);
    EXPECT_EQ(options.timeZone, c.user.zone);
    EXPECT_EQ(options.dots, 3);
    EXPECT_EQ(options.seed, 1u);
    EXPECT_EQ(options.unlit, 0.07);
    EXPECT_FALSE(options.weather || options.temp || options.fixedNow || options.deskRows || options.placePin);
  }
}

TEST(SignOptions, DeskChangesOnlyItsFourFields) {
  cal::UserOverride user({{"ko"}, "ko_KR", "Asia/Seoul"});
  SignOptions options;
  // Values other than the defaults, so that a desk() which reset the remaining fields would be
  // noticed.
  options.dots = 5;
  options.mirror = true;
  SignOptions expected = options;
  options.desk();
  EXPECT_NE(options, expected);
  expected.deskRows = 210;
  expected.clockScale = 0.65;
  expected.fxScale = 0.6;
  expected.planeScale = 2.2;
  EXPECT_EQ(options, expected);

  SignOptions warm = options;
  // Equality takes the temperature into account too.
  warm.temp = TempReading(21);
  EXPECT_NE(warm, options);
}

}  // namespace
}  // namespace marquo
