/*
 * Checks the saver's texts by putting preferred languages in force and reading the static
 * functions of Words. The helper class does this with a user settings override, so a test builds
 * one first and asks for texts while it is in scope. The cases cover the choice of language, the
 * grouping of a pairing code, the labels in five languages, the effect and swatch lists, and the
 * form of the web address.
 */
#include <gtest/gtest.h>

#include "platform/cal/user_settings.h"
#include "saver/words/words.h"

namespace marquo {
namespace {

// Puts a list of preferred languages in force while it lives.
class Languages {
 public:
  // Only the language list is replaced; the other settings stay as the environment gives them.
  explicit Languages(std::vector<std::string> languages)
      : mOverride([&] {
          cal::UserSettings settings = cal::UserSettings::fromEnvironment();
          settings.languages = std::move(languages);
          return settings;
        }()) {}

 private:
  cal::UserOverride mOverride;
};

TEST(WordsLang, TakesTheFirstPreferredLanguageWhenTheSaverSpeaksIt) {
  // Only the first entry counts: {"fr-FR", "de"} gives English although German comes second. Case
  // matters too, so "DE-de" falls back to English, as do an empty list and the one-letter "e".
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"de-DE", "en"}, "de"}, {{"ko"}, "ko"},    {{"ja-JP"}, "ja"},   {{"es-419"}, "es"},
      {{"fr-FR", "de"}, "en"}, {{}, "en"},        {{"e"}, "en"},       {{"DE-de"}, "en"},
      {{"ko-KR"}, "ko"},       {{"de-AT"}, "de"}, {{"zh-Hans"}, "en"}, {{"pt-BR"}, "en"},
      {{"EN-US"}, "en"},
  };
  for (const auto& [languages, expected] : cases) {
    SCOPED_TRACE(languages.empty() ? "(none)" : languages.front());
    // Lives for one round, so its override ends before the next round builds another.
    Languages inForce(languages);
    EXPECT_EQ(Words::lang(), expected);
  }
}

TEST(WordsCode, SplitsOnlyASixCharacterCodeIntoTwoGroupsOfThree) {
  // Length is counted in characters, not bytes: the six Hangul syllables take 18 bytes in UTF-8
  // and still split after the third.
  const std::pair<std::string, std::string> cases[] = {
      {"ABC123", "ABC 123"},
      {"ABCDE", "ABCDE"},
      {"ABCDEFG", "ABCDEFG"},
      {"", ""},
      {"가나다라마바", "가나다 라마바"},
  };
  for (const auto& [pairing, shown] : cases) {
    SCOPED_TRACE(pairing);
    EXPECT_EQ(Words::code(pairing), shown);
  }
}

TEST(WordsTexts, FollowTheLanguageInForceWithEnglishFallbacksForTheSingleLabels) {
  struct Case {
    std::string language, close, show, search, music, motion, still, swing;
  };
  const Case cases[] = {
      {"en", "Close", "Show", "Search city ⏎", "Music", "Text motion", "Still", "Swing"},
      {"ko", "닫기", "표시", "도시 검색 ⏎", "음악", "글자 움직임", "멈춤", "흔들기"},
      {"ja", "閉じる", "表示", "都市を検索 ⏎", "音楽", "文字の動き", "止める", "揺れる"},
      {"de", "Schließen", "Anzeige", "Stadt suchen ⏎", "Musik", "Textbewegung", "Still", "Schwingen"},
      {"es", "Cerrar", "Mostrar", "Buscar ciudad ⏎", "Música", "Movimiento del texto", "Quieto", "Vaivén"},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.language);
    Languages inForce({expected.language});
    EXPECT_EQ(Words::now().close, expected.close);
    EXPECT_EQ(Words::say().show, expected.show);
    EXPECT_EQ(Words::place().search, expected.search);
    EXPECT_EQ(Words::music(), expected.music);
    EXPECT_EQ(Words::motion(), expected.motion);
    EXPECT_EQ(Words::motions()[0], expected.still);
    EXPECT_EQ(Words::motions()[1], expected.swing);
  }
  // The loop's overrides have ended, so this one alone sets the language for the checks that
  // follow.
  Languages english({"en-GB"});
  EXPECT_EQ(Words::weatherSound(), "Weather sounds");
  EXPECT_EQ(Words::volume(), "Volume");
  EXPECT_EQ(Words::realWeather(), "Real weather");
  EXPECT_EQ(Words::place().denied, "Turn it on in System Settings → Privacy & Security → Location Services");
  EXPECT_EQ(Words::now().net,
            "Can't reach the server for a moment · keeping your screen and reconnecting by itself");
}

TEST(WordsLists, EveryLanguageNamesTheThirteenEffectsAndTheSwatchesAreEighteenColours) {
  ASSERT_EQ(Words::effectIds().size(), 13u);
  EXPECT_EQ(Words::effectIds().front(), EffectKey::None);
  EXPECT_EQ(Words::effectIds()[8], EffectKey::Eq);
  EXPECT_EQ(Words::effectIds().back(), EffectKey::Sky);
  for (const char* language : {"ko", "en", "ja", "de", "es"}) {
    SCOPED_TRACE(language);
    Languages inForce({language});
    // Names and ids are matched by position, so each language needs as many names as there are
    // ids. Index 12 is the last id, Sky, and reads "Sonne & Mond" in German.
    EXPECT_EQ(Words::now().effects.size(), Words::effectIds().size());
  }
  Languages german({"de"});
  EXPECT_EQ(Words::now().effects[12], "Sonne & Mond");
  ASSERT_EQ(Words::swatches().size(), 18u);
  EXPECT_EQ(Words::swatches()[1], "#FFF1D0");
  EXPECT_EQ(Words::swatches()[17], "#B08CFF");
  for (const std::string& swatch : Words::swatches()) {
    SCOPED_TRACE(swatch);
    ASSERT_EQ(swatch.size(), 7u);
    EXPECT_EQ(swatch[0], '#');
    // The search starts after the '#', so finding nothing means the six other characters are
    // digits or capital A to F.
    EXPECT_EQ(swatch.find_first_not_of("0123456789ABCDEF", 1), std::string::npos);
  }
}

TEST(WordsWeb, IsAHostAndTheWebControlPathWithoutScheme) {
  const std::string web = Words::web();
  EXPECT_TRUE(web.ends_with("/apps/marquo/web"));
  EXPECT_EQ(web.find("://"), std::string::npos);
  // Being longer than the path alone proves that something stands before it.
  EXPECT_GT(web.size(), std::string("/apps/marquo/web").size());
}

}  // namespace
}  // namespace marquo
