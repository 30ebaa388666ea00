/*
 * Runs the reading of user settings against controlled environment variables and compares
 * languages, region and home folder with a table. The account's home is looked up separately in
 * /etc/passwd, so the fallback for a missing or relative HOME is checked against an independent
 * source. Later tests cover region parsing on its own and an override that is dropped at the end
 * of its scope.
 */
#include "platform/cal/user_settings.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/scoped_environment.h"

namespace marquo::cal {
namespace {

// The home field of this user's line in /etc/passwd, read by hand.
std::string passwdHome() {
  // Field 2 is the user id and field 5 the home. Splitting yields no field after a final colon, so
  // a line with an empty shell has six fields, which is why six are enough. Without a matching
  // line the result is empty.
  std::ifstream passwd("/etc/passwd");
  for (std::string line; std::getline(passwd, line);) {
    std::vector<std::string> fields;
    std::stringstream parts(line);
    for (std::string field; std::getline(parts, field, ':');) fields.push_back(field);
    if (fields.size() >= 6 && fields[2] == std::to_string(getuid())) return fields[5];
  }
  return {};
}

TEST(UserSettings, LanguagesRegionAndHomeFromTheEnvironment) {
  const std::string account = passwdHome();
  // An empty home would make the fallback comparisons below meaningless, so the test stops here.
  ASSERT_FALSE(account.empty());
  using Text = std::optional<std::string>;
  const struct Case {
    const char* name;
    // These stand for LANGUAGE, LC_ALL, LC_MESSAGES, LC_MEASUREMENT, LANG and HOME, in that order;
    // an empty optional means the variable is not set.
    Text language, all, messages, measurement, lang, home;
    std::vector<std::string> languages;
    std::string region;
    std::string expectedHome;  // empty: the account's
  } cases[] = {
      {"list, then the messages locale",
       "ko_KR:en",
       {},
       {},
       {},
       "de_DE.UTF-8",
       "/home/k",
       {"ko-KR", "en", "de-DE"},
       "DE",
       "/home/k"},
      {"LC_ALL C names nothing", {}, "C", "ja_JP", "en_US", "en_US.UTF-8", {}, {}, "", ""},
      {"LC_MESSAGES and LC_MEASUREMENT apart",
       {},
       {},
       "ja_JP.UTF-8",
       "en_US.UTF-8",
       "de_DE",
       {},
       {"ja-JP"},
       "US",
       ""},
      {"POSIX names nothing", {}, {}, {}, {}, "POSIX", {}, {}, "", ""},
      {"nothing set", {}, {}, {}, {}, {}, {}, {}, "", ""},
      {"a region of its own", {}, {}, {}, {}, "es_MX.UTF-8@euro", {}, {"es-MX"}, "MX", ""},
      {"language without region", {}, "fr", {}, {}, {}, {}, {"fr"}, "", ""},
      {"a relative HOME is not a home", {}, {}, {}, {}, {}, "relative/home", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedEnvironment environment;
    // All six variables are given in each case, so values from the surrounding environment cannot
    // decide a result.
    environment.set("LANGUAGE", c.language);
    environment.set("LC_ALL", c.all);
    environment.set("LC_MESSAGES", c.messages);
    environment.set("LC_MEASUREMENT", c.measurement);
    environment.set("LANG", c.lang);
    environment.set("HOME", c.home);
    const UserSettings settings = UserSettings::fromEnvironment();
    EXPECT_EQ(settings.languages, c.languages);
    EXPECT_EQ(settings.region, c.region);
    EXPECT_EQ(settings.home, c.expectedHome.empty() ? account : c.expectedHome);
    // The account's home does not depend on HOME, even where HOME supplies the home folder.
    EXPECT_EQ(settings.accountHome, account);
  }
}

TEST(UserSettings, RegionsFromLocaleNames) {
  const std::pair<const char*, std::optional<std::string>> names[] = {
      {"en_US.UTF-8", "US"},     {"en_BS", "BS"},    {"de", std::nullopt},
      {"C.UTF-8", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [name, region] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(regionOf(name), region);
  }
}

TEST(UserSettings, AnOverrideSetsRegionAndHomeToo) {
  UserSettings settings = UserSettings::fromEnvironment();
  settings.region = "LR";
  settings.home = "/tmp/marquo-home";
  {
    const UserOverride hold(settings);
    EXPECT_EQ(user().region, "LR");
    EXPECT_EQ(user().home, "/tmp/marquo-home");
  }
  // Once the override is gone, the home comes from the environment again.
  EXPECT_EQ(user().home, UserSettings::fromEnvironment().home);
}

}  // namespace
}  // namespace marquo::cal
