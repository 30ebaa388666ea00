/*
 * Tests how coloured runs of text become pieces, each with a font cascade, a size and sometimes a
 * kern, and how the shaped line is measured and drawn. The planning tests compare the output of
 * Paragraph::plan alone; others go through Paragraph::make and check widths and ink. Most
 * expectations rest on the fonts and tables behind builtResources(), so a changed family or scale
 * there shows up here. The last two tests need less: one shapes a line in a small fixture font
 * with round metrics, the other feeds Hangul bit sets to their parser and lookup.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/text/hangul_drawn.h"
#include "engine/text/paragraph.h"
#include "platform/draw/recording_canvas.h"
#include "tests/engine/text/bundled_resources.h"

namespace marquo {
namespace {

using Runs = std::vector<Paragraph::Run>;
using Keys = std::vector<std::string>;
// The order matters: cascades are compared element by element, so the same families in another
// order fail.
const Keys MAIN{"Jost", "Gmarket", "LineSeedJP"};

Runs white(std::string text) {
  return {{std::move(text), "#FFFFFF"}};
}

// Puts a family in front without removing it further back: with("LineSeedJP", MAIN) has four
// entries and names LineSeedJP twice, and the plan is expected to do the same.
Keys with(std::string first, const Keys& rest) {
  Keys keys{std::move(first)};
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

// Kern and colour are left out; tests that care about them read them from the piece itself.
struct Expected {
  std::string text;
  Keys cascade;
  double size;
};

void expectPieces(const Paragraph::Plan& plan, const std::vector<Expected>& expected) {
  // The loop indexes both lists by the same i, so a differing count has to stop here. ASSERT
  // leaves only this helper; the calling test goes on with its next check.
  ASSERT_EQ(plan.pieces.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plan.pieces[i].text, expected[i].text);
    EXPECT_EQ(plan.pieces[i].cascade, expected[i].cascade);
    // Sizes can be products such as 20 * 0.929, so they are compared within a few units of the
    // last place.
    EXPECT_DOUBLE_EQ(plan.pieces[i].size, expected[i].size);
  }
}

TEST(Paragraph, PiecesFollowTheScriptsOfTheText) {
  Pen jost = Pen::text("jost");
  expectPieces(Paragraph::plan(builtResources(), white("Hello"), jost, 20, Setting::Running),
               {{"Hello", MAIN, 20}});
  // A Latin letter beside Hangul takes the mix scale; alone it is at full size.
  expectPieces(Paragraph::plan(builtResources(), white("A\uac00"), jost, 20, Setting::Running),
               {{"A", MAIN, 20 * 0.929}, {"\uac00", MAIN, 20}});
  // Han and kana share one piece; Han alone uses the system CJK font first.
  expectPieces(
      Paragraph::plan(builtResources(), white("\u6f22\u5b57\u3072\u3089"), jost, 20, Setting::Running),
      {{"\u6f22\u5b57\u3072\u3089", with("LineSeedJP", MAIN), 20}});
  expectPieces(Paragraph::plan(builtResources(), white("\u6f22\u5b57"), jost, 20, Setting::Running),
               {{"\u6f22\u5b57", with("CJK", MAIN), 20}});
  expectPieces(
      Paragraph::plan(builtResources(), white("\u0e2a\u0e27\u0e31\u0e2a"), jost, 20, Setting::Running),
      {{"\u0e2a\u0e27\u0e31\u0e2a", with("Thai", MAIN), 20}});
  // Unclassed characters join the piece before them; a piece of them alone has no class.
  expectPieces(Paragraph::plan(builtResources(), white("\u2605 Hi!"), jost, 20, Setting::Running),
               {{"\u2605 ", MAIN, 20}, {"Hi!", MAIN, 20}});
  // Runs start new pieces and keep their own colours.
  auto runs =
      Paragraph::plan(builtResources(), {{"Hi", "#FF0000"}, {"Yo", "#00FF00"}}, jost, 20, Setting::Running);
  // Both runs are Latin at the same size, so only the run boundary can account for the two pieces.
  expectPieces(runs, {{"Hi", MAIN, 20}, {"Yo", MAIN, 20}});
  // Each pair of hex digits becomes a float from 0 to 1: FF gives exactly 1 and 00 gives 0.
  EXPECT_EQ(runs.pieces[0].rgb, (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(runs.pieces[1].rgb, (std::array<float, 3>{0, 1, 0}));
}

TEST(Paragraph, VietnamesePutsPretendardFirstExceptWhereItCannotHelp) {
  const std::string viet = "Vi\u1ec7t";
  expectPieces(Paragraph::plan(builtResources(), white(viet), Pen::text("jost"), 10, Setting::Running),
               {{viet, with("Pretendard", MAIN), 10}});
  expectPieces(Paragraph::plan(builtResources(), white(viet), Pen::text("gothic"), 10, Setting::Running),
               {{viet, {"Pretendard", "Jost", "Gmarket", "LineSeedJP"}, 10}});
  // This face keeps Anton in front, and Pretendard does not enter the cascade at all.
  expectPieces(Paragraph::plan(builtResources(), white(viet), Pen::text("narrow"), 10, Setting::Running),
               {{viet, {"Anton", "Gmarket", "Jost", "LineSeedJP"}, 10}});
  // The pen's language alone does not bring Pretendard forward: plain digits keep the digit family
  // first even with "vi".
  auto digits = Paragraph::plan(builtResources(), white("12"),
                                Pen::digit("saira", Pen::Weight::Bold, "jost", "vi"), 10, Setting::Running);
  EXPECT_EQ(digits.pieces[0].cascade.front(), "SairaB");
}

TEST(Paragraph, AlternateFontsTakeTheLettersOfDigitFaces) {
  Pen thin = Pen::digit("dseg7c", Pen::Weight::Thin, "jost", "en");
  Keys main{"DsegCL", "Gmarket", "Jost", "LineSeedJP"};
  // The digit face's ink, 0.5, over the alternate's, 0.344, enlarges the letters to match: 20 *
  // 0.5 / 0.344 is about 29.07. The stop and the space belong to the alternate too, so the split
  // falls right after "12" and not before "Mon".
  double alt = 20 * 0.5 / 0.344;
  expectPieces(Paragraph::plan(builtResources(), white("12. Mon"), thin, 20, Setting::InCell),
               {{"12", main, 20}, {". Mon", with("SairaL", main), alt}});
}

// Each "1" is pulled left by 0.494 of the size. Inside a run the pull is a kern on the piece
// before it, which is why "11" splits in two; at the start of the line there is no such piece, so
// it becomes the lead.
TEST(Paragraph, NarrowsTheSpaceBeforeEachOne) {
  Pen bold = Pen::digit("dseg7c", Pen::Weight::Bold, "jost", "en");
  // -9.88 at size 20; the measured line below therefore loses 19.76 in width.
  double kern = -0.494 * 20;
  auto narrowed = Paragraph::plan(builtResources(), white("11"), bold, 20, Setting::Running);
  ASSERT_EQ(narrowed.pieces.size(), 2u);
  EXPECT_EQ(narrowed.pieces[0].text, "1");
  EXPECT_EQ(narrowed.pieces[0].kern, kern);
  EXPECT_FALSE(narrowed.pieces[1].kern);
  EXPECT_EQ(narrowed.lead, kern);
  // In a cell nothing is narrowed, so "11" stays whole and the lead is 0.
  auto inCell = Paragraph::plan(builtResources(), white("11"), bold, 20, Setting::InCell);
  EXPECT_EQ(inCell.pieces.size(), 1u);
  EXPECT_EQ(inCell.lead, 0);
  // Two runs: the first sets the lead; no kern joins them.
  auto two =
      Paragraph::plan(builtResources(), {{"1", "#FFFFFF"}, {"1", "#FFFFFF"}}, bold, 20, Setting::Running);
  ASSERT_EQ(two.pieces.size(), 2u);
  EXPECT_FALSE(two.pieces[0].kern);
  EXPECT_EQ(two.lead, kern);

  // Measured: the narrowed line is shorter by twice the narrowing (the kern and the lead).
  auto wide = Paragraph::make(builtResources(), white("11"), bold, 20, Setting::InCell);
  auto tight = Paragraph::make(builtResources(), white("11"), bold, 20, Setting::Running);
  EXPECT_NEAR(tight->w(), wide->w() + 2 * kern, 1e-9);
  EXPECT_EQ(tight->lead(), kern);
  EXPECT_NEAR(tight->ink().x, wide->ink().x + kern, 1e-9);  // the first "1" moves by the lead
}

// The syllable that falls back has its own cascade and a size of 10 * 1.108 = 11.08, so it cuts
// the Hangul into three pieces. The others keep the size passed in, 10: plan does not apply the
// 0.903 that Pen::scale gives this face for Hangul.
TEST(Paragraph, HangulAFontDoesNotDrawFallsBackToGmarketAtTheGapScale) {
  // The fallback is decided from this font's bit set, so its presence is checked before anything
  // is planned.
  ASSERT_TRUE(builtResources().hangulDrawn().contains("Dohyeon"));
  Pen sign = Pen::text("sign");
  Keys main{"Dohyeon", "Jost", "Gmarket", "LineSeedJP"};
  // U+AC02 is not drawn by the sign font, U+AC00 is; a jamo never falls back.
  expectPieces(Paragraph::plan(builtResources(), white("\uac00\uac02\u1100"), sign, 10, Setting::Running),
               {{"\uac00", main, 10}, {"\uac02", with("Gmarket", main), 10 * 1.108}, {"\u1100", main, 10}});
}

// No runs, one empty run and several empty runs must all give the same result: zero width, and ink
// that is a zero-wide box of the full line height, not an all-zero rectangle.
TEST(Paragraph, EmptyTextsGiveAnEmptyLine) {
  for (const auto& runs : {Runs{}, white(""), Runs{{"", "#FFFFFF"}, {"", "#000000"}}}) {
    auto para = Paragraph::make(builtResources(), runs, Pen::text("jost"), 20, Setting::Running);
    EXPECT_EQ(para->w(), 0);
    EXPECT_EQ(para->ink(), (draw::Rect{0, 0, 0, para->h()}));
  }
}

TEST(Paragraph, TrailingSpacesDoNotCountInTheWidth) {
  auto bare = Paragraph::make(builtResources(), white("Hi"), Pen::text("jost"), 20, Setting::Running);
  auto spaced = Paragraph::make(builtResources(), white("Hi  "), Pen::text("jost"), 20, Setting::Running);
  EXPECT_DOUBLE_EQ(spaced->w(), bare->w());
  // The spaces are still in the shaped line, so line().width() grows while w() does not.
  EXPECT_GT(spaced->line().width(), bare->line().width());
}

TEST(Paragraph, EveryScriptReachesAFaceThatHasIt) {
  struct Case {
    const char* text;
    char32_t sample;
  } cases[] = {{"\ud55c\uae00", U'\ud55c'},
               {"\u304b\u306a", U'\u304b'},
               {"\u6f22\u5b57", U'\u6f22'},
               {"\u0e44\u0e17\u0e22", U'\u0e44'}};
  for (const char* face : {"jost", "sign", "brush", "pixel"}) {
    // Each sample is the first character of its text, and every shaped run must have a face that
    // holds it. Width and ink alone would not prove that, since a placeholder box for an unknown
    // character has both.
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(face) + " " + c.text);
      auto para = Paragraph::make(builtResources(), white(c.text), Pen::text(face), 20, Setting::Running);
      // With no runs the loop below would check nothing and pass.
      ASSERT_FALSE(para->line().runs().empty());
      for (const auto& run : para->line().runs())
        EXPECT_TRUE(run.face->face().hasCharacter(c.sample)) << run.face->postScriptName();
      EXPECT_GT(para->w(), 0);
      EXPECT_GT(para->ink().width, 0);
    }
  }
}

TEST(Para, MeasuresAndDrawsALineWithItsLead) {
  auto a = text::Descriptor::fromFile(std::string(MARQUO_BINARY_DIR) + "/fixtures/fonts/MarquoTestA.ttf");
  ASSERT_TRUE(a);
  text::AttributedText attributed;
  attributed.append("AV ", text::Font::make(*a, 10), draw::Color{1, 1, 1, 1});
  Para para(text::Line::shape(attributed), -1);
  // Comes to 11: two advances of 6, the space's 2.5 added and taken off again because it trails,
  // and the lead of -1.
  EXPECT_DOUBLE_EQ(para.w(), 6 + 6 + 2.5 - 2.5 - 1);
  EXPECT_DOUBLE_EQ(para.h(), 10);
  EXPECT_DOUBLE_EQ(para.base(), 8);
  // Outlines: A over x 1..5, y 0..7; the arch over x 7..11, up to 4.
  EXPECT_EQ(para.ink(), (draw::Rect{0, 1, 10, 7}));
  // The lead shifts the outlines left by 1, from 1..5 and 7..11 to 0..4 and 6..10, so the ink
  // spans 0 to 10. With the baseline at 8 and a height of 7 it starts at y = 1.
  EXPECT_EQ(para.sides(), (std::pair<double, double>{0, 10}));

  draw::RecordingCanvas canvas;
  para.draw(canvas);
  auto glyphs = canvas.calls(draw::RecordingCanvas::Op::Glyphs);
  ASSERT_EQ(glyphs.size(), 1u);
  // Outlines have y pointing up and the canvas has it pointing down, hence the -1 scale; the
  // offset is the lead, -1, and the baseline, 8.
  EXPECT_EQ(glyphs[0].transform, (draw::Affine{1, 0, 0, -1, -1, 8}));
  // Drawing has to put the transform back, or the flip would carry over to whatever is drawn next.
  EXPECT_EQ(canvas.transform(), draw::Affine{});
}

TEST(HangulDrawn, ReadsObjectsOfBase64BitSets) {
  // Text that is not base64 drops only its own entry, and an empty string is a valid empty set. A
  // value that is no string, as with "B": 3 below, voids the whole object, including the good "A".
  auto sets = HangulDrawn::parse(R"({"A": "AQI=", "B": "not base64!", "C": ""})");
  EXPECT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets.at("A"), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_TRUE(sets.at("C").empty());
  EXPECT_TRUE(HangulDrawn::parse(R"({"A": "AQI=", "B": 3})").empty());
  EXPECT_TRUE(HangulDrawn::parse("[]").empty());
  EXPECT_TRUE(HangulDrawn::parse("{").empty());

  // Decoding is strict: the length must be a multiple of four, with one or two "=" and only at the
  // very end. Spaces and the URL variant's "-" are refused.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"AQID", true},  {"AQI=", true},  {"AQ==", true},  {"AQ=", false},     {"A===", false},
               {"AQ=I", false}, {"AQ I", false}, {"AQI-", false}, {"AQ==AQID", false}};
  for (const Case& c : cases) EXPECT_EQ(HangulDrawn::decodeBase64(c.text).has_value(), c.valid) << c.text;

  // A syllable's bit is its distance from U+AC00, lowest bit first. Bits 0 and 2 are set, so
  // U+AC00 and U+AC02 are drawn and U+AC01 is not; U+AC08 would be bit 0 of a second byte.
  std::vector<std::uint8_t> set{0b0000'0101};
  EXPECT_TRUE(HangulDrawn::draws(set, 0xAC00));
  EXPECT_FALSE(HangulDrawn::draws(set, 0xAC01));
  EXPECT_TRUE(HangulDrawn::draws(set, 0xAC02));
  EXPECT_TRUE(HangulDrawn::draws(set, 0xAC08));  // beyond a short set
  // Unicode has 11172 precomposed syllables; at eight to a byte that is 1396.5, rounded up to
  // 1397.
  EXPECT_EQ(builtResources().hangulDrawn().at("Dohyeon").size(), 1397u);
}

}  // namespace
}  // namespace marquo
