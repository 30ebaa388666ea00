/*
 * Checks how a saver look is read from and written to JSON, how its text is shortened and when
 * that text is used as the sign's words. Reading keeps overlong text as it is, clip() shortens on
 * request, and words() trims and returns the text only in text mode.
 */
#include "engine/content/saver_look.h"

#include <gtest/gtest.h>

#include "platform/unicode/text.h"

namespace marquo {
namespace {

TEST(SaverLookJson, LenientKeysStrictTypesAllKeysWritten) {
  EXPECT_EQ(json::parse<SaverLook>("{}"), SaverLook());
  // A null counts as a missing key and takes the default, and an unknown key is skipped.
  EXPECT_EQ(json::parse<SaverLook>(R"({"line":null,"dday":null,"effect":null,"color":null,"music":null,
      "weatherSound":null,"volume":null,"realWeather":null,"motion":null,"show":null,"text":null,"other":3})"),
            SaverLook());
  SaverLook expected;
  expected.show = "text";
  expected.text = "Hi";
  EXPECT_EQ(json::parse<SaverLook>(R"({"show":"text","text":"Hi"})"), expected);
  // Unlike null, a value of the wrong type fails the whole parse, and so does a top-level array.
  for (const char* bad : {R"({"volume":"loud"})", R"({"music":1})", R"({"text":5})", R"([])"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(json::parse<SaverLook>(bad));
  }
  EXPECT_EQ(json::encode(SaverLook()),
            R"({"line":"date","dday":"","effect":"sky","color":"#FFFFFF","music":false,"weatherSound":false,)"
            R"("volume":0.5,"realWeather":true,"motion":"still","show":"clock","text":""})");
  SaverLook longText;
  longText.text = std::string(60, 'a');
  EXPECT_EQ(json::parse<SaverLook>(json::encode(longText)), longText);  // decoding does not clip
}

TEST(SaverLookClip, DropsWholeCharactersFromTheEnd) {
  // One visible flag made of two code points, eight bytes in all.
  const std::string flag = "\xF0\x9F\x87\xB0\xF0\x9F\x87\xB7";
  const std::string accented = "e\xCC\x81";
  struct Case {
    const char* name;
    std::string text;
    std::string clipped;
  };
  // The limit counts code points, but cuts fall between visible characters. 39 letters plus the
  // flag make 41, and dropping half a flag would leave a stray symbol, so the result has 39. With
  // 38 letters the total is exactly 40 and all of it stays.
  const Case cases[] = {
      {"40 letters stay", std::string(40, 'a'), std::string(40, 'a')},
      {"41 letters lose one", std::string(41, 'a'), std::string(40, 'a')},
      {"a flag past the limit goes whole", std::string(39, 'a') + flag, std::string(39, 'a')},
      {"a flag within the limit stays", std::string(38, 'a') + flag, std::string(38, 'a') + flag},
      {"combining mark goes with its letter", std::string(39, 'a') + accented, std::string(39, 'a')},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SaverLook::clip(c.text), c.clipped);
    EXPECT_LE(unicode::scalarCount(SaverLook::clip(c.text)), SaverLook::TEXT_MAX);
  }
}

TEST(SaverLookWords, TrimmedOwnTextOnlyWhenShowingText) {
  SaverLook look;
  look.text = "  Hi\n";
  // A default look shows the clock, so its text is not used.
  EXPECT_FALSE(look.words());
  look.show = "text";
  EXPECT_EQ(look.words(), "Hi");
  look.text = " \n\t\n ";
  // Text that trims to nothing yields no words instead of an empty string.
  EXPECT_FALSE(look.words());
  // The mode is matched by exact case.
  look.show = "Text";
  look.text = "Hi";
  EXPECT_FALSE(look.words());
}

}  // namespace
}  // namespace marquo
