/*
 * Checks how the installer chooses its texts. pick() returns one complete set for a language
 * setting and a list of preferred languages, now() makes that choice once from the environment and
 * keeps it, and web() gives the address shown to the user. Sets are compared whole, so texts of
 * two languages can't be mixed.
 */
#include "installer/words/words.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scoped_environment.h"

namespace marquo::installer {
namespace {

TEST(InstallerWords, TheSetFollowsMarquoLangWholeElseTheFirstPreferredLanguage) {
  const struct {
    std::optional<std::string_view> marquoLang;
    std::vector<std::string> languages;
    const char* expected;
  } cases[] = {
      {"de", {"en-US", "ja"}, "de"},
      {std::nullopt, {"zh-Hans", "de"}, "en"},
      {std::nullopt, {"ja-JP"}, "ja"},
      {"ja-JP", {"ja"}, "en"},
      {"", {"de"}, "en"},
      {std::nullopt, {}, "en"},
      {std::nullopt, {"es-419"}, "es"},
      {"ko", {}, "ko"},
  };
  // A set MARQUO_LANG decides alone: "ja-JP" and even an empty text match no set and give English,
  // whatever the list says. In the list only the first entry counts, without its region: "es-419"
  // gives es, but "zh-Hans" gives English although de follows.
  for (const auto& input : cases) {
    SCOPED_TRACE(std::string(input.marquoLang.value_or("(unset)")) + " / " +
                 (input.languages.empty() ? "" : input.languages.front()));
    EXPECT_EQ(Words::pick(input.marquoLang, input.languages), Words::all().at(input.expected));
  }
}

TEST(InstallerWords, EveryLanguageHasItsOwnTenTextsWithTheirMarksAndLineBreaks) {
  ASSERT_EQ(Words::all().size(), 5u);
  const Words& english = Words::all().at("en");
  for (const auto& [language, words] : Words::all()) {
    SCOPED_TRACE(language);
    for (const std::string* text :
         {&words.done, &words.link, &words.preview, &words.close, &words.almost, &words.choose, &words.wall,
          &words.drawing, &words.wallDone, &words.wallFailed}) {
      EXPECT_FALSE(text->empty());
    }
    EXPECT_EQ(std::count(words.choose.begin(), words.choose.end(), '\n'), 1);
    EXPECT_NE(words.wallDone.find("→"), std::string::npos);
    EXPECT_NE(words.drawing.find("…"), std::string::npos);
    // Only the link text is held against the English one, as a sign that a set was translated.
    if (language != "en") {
      EXPECT_NE(words.link, english.link);
    }
  }
  EXPECT_NE(Words::all().at("de").choose.find("„Eigene“\n"), std::string::npos);
  EXPECT_NE(Words::all().at("ja").choose.find("［カスタム］を選び、\n"), std::string::npos);
  EXPECT_NE(Words::all().at("ja").link.find("［オプション］"), std::string::npos);
  EXPECT_NE(Words::all().at("ko").link.find("[옵션]"), std::string::npos);
  EXPECT_EQ(english.choose,
            "In the Screen Saver settings that just opened, choose Custom,\nthen pick Marquo!.");
}

TEST(InstallerWords, NowIsChosenOnceForTheProcess) {
  testing::ScopedEnvironment environment;
  // The first call of now() in the process fixes the answer, so no earlier test in the same
  // process may call it under another language.
  environment.set("MARQUO_LANG", "de");
  EXPECT_EQ(Words::now(), Words::all().at("de"));
  environment.set("MARQUO_LANG", "ja");
  EXPECT_EQ(Words::now(), Words::all().at("de"));
}

TEST(InstallerWords, WebIsTheControlPageWithoutScheme) {
  const std::string web = Words::web();
  EXPECT_TRUE(web.ends_with("/apps/marquo/web"));
  // A longer text than the path alone shows that a host stands before it.
  EXPECT_GT(web.size(), std::string("/apps/marquo/web").size());
  EXPECT_EQ(web.find("://"), std::string::npos);
}

}  // namespace
}  // namespace marquo::installer
