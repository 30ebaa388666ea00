/*
 * Tests how a pen turns a face key into a Face: families, scales and an optional alternate family
 * for letters. A text pen reads one table, while a digit pen joins an entry of the digit table,
 * chosen by key and weight, with the Hangul of a text face and picks the alternate by language.
 * Unknown keys fall back to a default entry instead of failing. The expected numbers are the
 * tables' own values or ratios of them, so an edit to a table may need one here.
 */
#include <gtest/gtest.h>

#include "engine/text/pen.h"

namespace marquo {
namespace {

TEST(Faces, TablesAreComplete) {
  EXPECT_EQ(FACES().size(), 13u);
  EXPECT_EQ(DIGITS().size(), 10u);
  EXPECT_EQ(DIGIT_CHARS().front(), "0");
  EXPECT_EQ(DIGIT_CHARS().back(), "9");
  for (const auto& [key, d] : DIGITS()) {
    SCOPED_TRACE(key);
    // `near` refers to other digit faces by key, so removing or renaming an entry must not leave a
    // dangling name.
    for (const std::string& n : d.near) EXPECT_TRUE(DIGITS().contains(n));
  }
  EXPECT_EQ(FACES().at("brush").dashChar, "\u2013");
}

TEST(Pen, TextPensReadTheTableWithJostForUnknownKeys) {
  EXPECT_EQ(Pen::text("sign").face(), FACES().at("sign"));
  EXPECT_EQ(Pen::text("nothing").face(), FACES().at("jost"));
}

TEST(Pen, DigitPensBuildTheirFaceWithBorrowedLetters) {
  Face thinDseg = Pen::digit("dseg7c", Pen::Weight::Thin, "sign", "ko-KR").face();
  EXPECT_EQ(thinDseg.latin, "DsegCL");
  EXPECT_EQ(thinDseg.hangul, "Dohyeon");
  EXPECT_DOUBLE_EQ(thinDseg.scaleLatin, 0.7);
  EXPECT_DOUBLE_EQ(thinDseg.scaleHangul, 0.7);
  EXPECT_EQ(thinDseg.inkLatin, 0.5);
  EXPECT_EQ(thinDseg.inkHangul, 0.5);
  // The narrowing before a "1" as a fraction of the size; faces without it leave the field empty,
  // as the last case of this test shows.
  EXPECT_EQ(thinDseg.one, 0.525);
  EXPECT_TRUE(thinDseg.digit);
  // Hangul comes from "sign", but the digit face has no gap scale and a mix of 1, so a Latin
  // letter beside Hangul would not shrink.
  EXPECT_EQ(thinDseg.mix, 1);
  EXPECT_FALSE(thinDseg.gap);
  ASSERT_TRUE(thinDseg.alt);
  EXPECT_EQ(thinDseg.alt->family, "SairaL");
  EXPECT_DOUBLE_EQ(thinDseg.alt->scale, 0.5 / 0.344);
  // The alternate takes letters of several alphabets plus the space and the stop. Digits, the
  // colon, the hyphen and Hangul stay with the main cascade.
  for (char32_t c : {U'a', U'Z', U'\u00e9', U'\u0436', U'\u1ea1', U' ', U'.'})
    EXPECT_TRUE(thinDseg.alt->chars.holds(c)) << static_cast<int>(c);
  for (char32_t c : {U'1', U':', U'-', U'\uac00'})
    EXPECT_FALSE(thinDseg.alt->chars.holds(c)) << static_cast<int>(c);

  // Each scale is the digit face's ink over the alternate's: Saira digits with Oswald letters give
  // 0.344 / 0.404, about 0.85. Only the part of the language before the region counts, so "ru-RU"
  // acts as "ru". The same face can need an alternate in one language and none in another, as
  // "saira" does for "ru" and "en".
  struct Case {
    Pen pen;
    const char* family;  // "" for no alternate
    double scale;
    bool spaceAndStop;
  } cases[] = {
      {Pen::digit("dseg7c", Pen::Weight::Thin, "sign", "ru-RU"), "Exo2L", 0.5 / 0.345, true},
      {Pen::digit("saira", Pen::Weight::Thin, "jost", "en"), "", 0, false},
      {Pen::digit("saira", Pen::Weight::Thin, "jost", "ru"), "OswaldL", 0.344 / 0.404, false},
      {Pen::digit("barlow", Pen::Weight::Thin, "jost", "ru"), "OswaldL", 0.35 / 0.404, false},
      {Pen::digit("oswald", Pen::Weight::Thin, "jost", "ru"), "", 0, false},
      {Pen::digit("orbitron", Pen::Weight::Thin, "jost", "pl"), "Exo2L", 0.36 / 0.345, false},
      {Pen::digit("nothing", Pen::Weight::Thin, "jost", "ru"), "", 0,
       false},  // fell back to "saira": no alternate
      {Pen::digit("dseg7c", Pen::Weight::Thin, "jost", ""), "SairaL", 0.5 / 0.344, true},  // empty: "en"
      {Pen::digit("saira", Pen::Weight::Thin, "jost", "-ru-RU"), "OswaldL", 0.344 / 0.404,
       false},  // leading "-"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pen.key() + " " + c.pen.lang());
    Face f = c.pen.face();
    // Rows without an alternate stop here, since the checks below read through f.alt.
    if (std::string(c.family).empty()) {
      EXPECT_FALSE(f.alt);
      continue;
    }
    ASSERT_TRUE(f.alt);
    EXPECT_EQ(f.alt->family, c.family);
    EXPECT_DOUBLE_EQ(f.alt->scale, c.scale);
    EXPECT_EQ(f.alt->chars.holds(U' '), c.spaceAndStop);
    EXPECT_TRUE(f.alt->chars.holds(U'\u0436'));
  }

  Face boldDseg = Pen::digit("dseg7m", Pen::Weight::Bold, "jost", "en").face();
  EXPECT_EQ(boldDseg.latin, "DsegMB");
  EXPECT_EQ(boldDseg.one, 0.494);
  ASSERT_TRUE(boldDseg.alt);
  EXPECT_EQ(boldDseg.alt->family, "SairaB");
  // This alternate holds single characters, not whole alphabets: "a", "m" and "p" are in, while
  // "b" and the capital "A" are not.
  for (char32_t c : {U'+', U'a', U'm', U'p'}) EXPECT_TRUE(boldDseg.alt->chars.holds(c));
  for (char32_t c : {U'b', U'A', U' '}) EXPECT_FALSE(boldDseg.alt->chars.holds(c));

  // Both keys are unknown, and each falls back on its own: the digits to "saira", the Hangul to
  // that of "jost".
  Face unknownBold = Pen::digit("nothing", Pen::Weight::Bold, "nothing", "en").face();
  EXPECT_EQ(unknownBold.latin, "SairaB");
  EXPECT_EQ(unknownBold.hangul, "Gmarket");
  EXPECT_FALSE(unknownBold.alt);
  EXPECT_FALSE(unknownBold.one);
}

// Digits and the colon take the Latin scale, syllables and both kinds of jamo the Hangul one. A
// text with no classed character, such as the star, is left at 1.
TEST(Pen, ScaleFollowsTheScriptOfTheText) {
  Pen sign = Pen::text("sign");
  EXPECT_EQ(sign.scale("12:30"), 0.823);
  EXPECT_EQ(sign.scale("\uc548\ub1551"), 0.903);
  EXPECT_EQ(sign.scale("\u2605"), 1);
  EXPECT_EQ(sign.scale("\u1100"), 0.903);  // a jamo
  EXPECT_EQ(sign.scale("\u3131"), 0.903);  // a compatibility jamo
}

TEST(Pen, EqualityCoversEveryField) {
  EXPECT_EQ(Pen::digit("saira", Pen::Weight::Thin, "jost", "en"),
            Pen::digit("saira", Pen::Weight::Thin, "jost", "en"));
  // Each pair below changes one argument: first the weight, then the face that lends its letters,
  // then the language.
  EXPECT_NE(Pen::digit("saira", Pen::Weight::Thin, "jost", "en"),
            Pen::digit("saira", Pen::Weight::Bold, "jost", "en"));
  EXPECT_NE(Pen::digit("saira", Pen::Weight::Thin, "jost", "en"),
            Pen::digit("saira", Pen::Weight::Thin, "sign", "en"));
  EXPECT_NE(Pen::digit("saira", Pen::Weight::Thin, "jost", "en"),
            Pen::digit("saira", Pen::Weight::Thin, "jost", "ru"));
  // The key is the same, but a text pen must still differ from a digit pen.
  EXPECT_NE(Pen::text("saira"), Pen::digit("saira", Pen::Weight::Bold, "", ""));
}

}  // namespace
}  // namespace marquo
