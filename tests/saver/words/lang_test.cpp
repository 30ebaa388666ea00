#include <gtest/gtest.h>

#include "platform/cal/user_settings.h"
#include "saver/words/words.h"

namespace marquo {
namespace {

TEST(WordsLang, TakesTheFirstPreferredLanguageWhenTheSaverSpeaksIt) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"de-DE", "en"}, "de"}, {{"ko"}, "ko"}, {{"ja-JP"}, "ja"}, {{"es-419"}, "es"},
      {{"fr-FR", "de"}, "en"}, {{}, "en"},     {{"e"}, "en"},     {{"DE-de"}, "en"},
  };
  for (const auto& [languages, expected] : cases) {
    SCOPED_TRACE(languages.empty() ? "(none)" : languages.front());
    cal::UserSettings settings = cal::UserSettings::fromEnvironment();
    settings.languages = languages;
    cal::UserOverride override(settings);
    EXPECT_EQ(Words::lang(), expected);
  }
}

}  // namespace
}  // namespace marquo
