#include "platform/unicode/text.h"

#include <gtest/gtest.h>

namespace marquo::unicode {
namespace {

TEST(UnicodeText, ScalarsAndCharacters) {
  struct Case {
    const char* name;
    std::string_view text;
    std::size_t scalars;
    std::size_t characters;
  };
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"ascii", "Hello", 5, 5},
      {"combining acute", "e\xCC\x81", 2, 1},
      {"flag", "\xF0\x9F\x87\xB0\xF0\x9F\x87\xB7", 2, 1},
      {"family emoji", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 5, 1},
      {"hangul", "\xEA\xB0\x80\xEB\x82\x98", 2, 2},
      {"crlf", "a\r\nb", 4, 3},
      {"malformed byte",
       "a\xFF"
       "b",
       3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scalarCount(c.text), c.scalars);
    EXPECT_EQ(graphemeCount(c.text), c.characters);
  }
  EXPECT_EQ(graphemePrefix("e\xCC\x81xyz", 2), "e\xCC\x81x");
  EXPECT_EQ(graphemePrefix("ab", 5), "ab");
  EXPECT_EQ(graphemePrefix("ab", 0), "");
}

TEST(UnicodeText, TrimsTheChosenWhiteSpace) {
  struct Case {
    std::string_view text;
    Trim what;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {" \tHi \t", Trim::Horizontal, "Hi"},
      {"\nHi\n", Trim::Horizontal, "\nHi\n"},
      {"\xE3\x80\x80Hi\xC2\xA0", Trim::Horizontal, "Hi"},  // ideographic and no-break space
      {" \r\n Hi there \n\xE2\x80\xA8", Trim::WhitespaceAndNewlines, "Hi there"},
      {" \n\t ", Trim::WhitespaceAndNewlines, ""},
      {"", Trim::WhitespaceAndNewlines, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trim(c.text, c.what), c.trimmed);
  }
}

}  // namespace
}  // namespace marquo::unicode

namespace marquo::unicode {
namespace {

TEST(UnicodeText, ComposesCanonically) {
  EXPECT_EQ(composed("e\xCC\x81"), "\xC3\xA9");                     // e + combining acute: é
  EXPECT_EQ(composed("\xE1\x84\x80\xE1\x85\xA1"), "\xEA\xB0\x80");  // conjoining jamo: 가
  EXPECT_EQ(composed("plain"), "plain");
  EXPECT_EQ(composed("a\xFF"), "a\xEF\xBF\xBD");  // a malformed byte becomes U+FFFD
}

}  // namespace
}  // namespace marquo::unicode

namespace marquo::unicode {
namespace {

TEST(UnicodeText, SearchFoldingIgnoresCaseAccentsAndWidth) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const Case cases[] = {
      {"Zürich", "zurich"},
      {"ZURICH", "zurich"},
      {"Ｚｕｒｉｃｈ", "zurich"},    // full-width letters
      {"Zu\xCC\x88rich", "zurich"},  // a decomposed umlaut
      {"São Paulo", "sao paulo"},
      {"ß", "ss"},
      {"ｶﾞｷﾞ", "ガギ"},  // half-width kana with their voicing marks kept
      {"が", "が"},      // a voiced kana is not its unvoiced letter
      {"서울", "서울"},  // Hangul stays composed
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(searchFolded(c.text), c.folded);
  }
  // A syllable typed alone must not match as the start of a longer syllable.
  EXPECT_FALSE(searchFolded("석").starts_with(searchFolded("서")));
}

TEST(UnicodeText, MalformedBytesReadAsUtf8BecomeReplacementCharacters) {
  const std::string replacement = "\xef\xbf\xbd";
  EXPECT_EQ(withReplacement("plain \xc3\xa9 \xe2\x82\xac"), "plain \xc3\xa9 \xe2\x82\xac");
  EXPECT_EQ(withReplacement("a\xff"
                            "b"),
            "a" + replacement + "b");
  EXPECT_EQ(withReplacement("\xe2\x82"), replacement);                // a sequence cut short
  EXPECT_EQ(withReplacement("\xc0\xaf"), replacement + replacement);  // an overlong form, byte by byte
  EXPECT_EQ(withReplacement(std::string_view("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_TRUE(isValidUTF8(withReplacement("\xed\xa0\x80\xf5")));  // a surrogate, a byte beyond U+10FFFF
}

}  // namespace
}  // namespace marquo::unicode
