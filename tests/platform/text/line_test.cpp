/*
 * Checks text shaping and font lookup against exact numbers. fixture() opens a font file from the
 * build folder, Font::make gives it a size, and shape() turns one string into a Line whose widths,
 * ink box, runs and drawn glyphs the tests compare. At size 10 the fixture faces have short
 * advances, such as 6 for an A and 2.5 for a space, so expected values can be added up by hand.
 * The fallback and font name tests also depend on fonts installed on the machine.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/draw/cairo_canvas.h"
#include "platform/draw/recording_canvas.h"
#include "platform/text/font_config.h"
#include "platform/text/line.h"

namespace marquo::text {
namespace {

const std::string FIXTURES = std::string(MARQUO_BINARY_DIR) + "/fixtures/fonts/";
const draw::Color WHITE{1, 1, 1, 1};

// Reads the file anew on each call, so two calls with one name give descriptors that compare
// unequal. A test that needs the same descriptor twice has to copy it.
Descriptor fixture(const char* name) {
  auto d = Descriptor::fromFile(FIXTURES + name);
  EXPECT_TRUE(d.has_value()) << name;
  return *d;
}

// Gives the whole string one font and one colour. Tests that need a kern between two pieces build
// their own AttributedText instead.
Line shape(const std::string& utf8, const Font& font) {
  AttributedText text;
  text.append(utf8, font, WHITE);
  return Line::shape(text);
}

TEST(TextDescriptor, ReadsTheFirstFaceOfAFileAndRejectsWhatIsNoFont) {
  Descriptor a = fixture("MarquoTestA.ttf");
  ASSERT_TRUE(a.face());
  EXPECT_EQ(a.face()->postScriptName(), "MarquoTestA-Regular");
  EXPECT_EQ(a.file(), FIXTURES + "MarquoTestA.ttf");
  EXPECT_FALSE(Descriptor::fromFile(FIXTURES + "not-a-font.ttf"));
  EXPECT_FALSE(Descriptor::fromFile(FIXTURES + "no-such-file.ttf"));
  // Copies are the same descriptor; a second descriptor of the same file is another one.
  Descriptor copy = a;
  EXPECT_EQ(copy, a);
  EXPECT_FALSE(fixture("MarquoTestA.ttf") == a);
  // withCascade returns a new descriptor and leaves its source alone, so one base face can be
  // given different fallbacks.
  Descriptor cascaded = a.withCascade({fixture("MarquoTestB.ttf")});
  EXPECT_EQ(cascaded.cascade().size(), 1u);
  EXPECT_TRUE(a.cascade().empty());
}

TEST(TextLine, MeasuresAdvancesMetricsAndExactInkInPoints) {
  Font a = Font::make(fixture("MarquoTestA.ttf"), 10);
  Line line = shape("AA", a);
  EXPECT_DOUBLE_EQ(line.width(), 12);
  EXPECT_DOUBLE_EQ(line.ascent(), 8);
  EXPECT_DOUBLE_EQ(line.descent(), 2);
  EXPECT_DOUBLE_EQ(line.trailingWhitespace(), 0);
  ASSERT_TRUE(line.inkBounds());
  // An A has ink from 1 to 5 within its advance of 6. The second A's ink therefore ends at 6 + 5 =
  // 11, and the box runs from 1 to 11, a width of 10, though the line is 12 wide.
  EXPECT_EQ(*line.inkBounds(), (draw::Rect{1, 0, 10, 7}));

  // The arch's control point reaches 8 points up, its outline only 4.
  Line arch = shape("V", a);
  ASSERT_TRUE(arch.inkBounds());
  // The box must follow the curve itself. A box around the control points would be 8 high, while a
  // quadratic curve rising from the baseline towards a control point at 8 peaks at half of that.
  // The height gets a tolerance because the peak is computed.
  EXPECT_DOUBLE_EQ(arch.inkBounds()->x, 1);
  EXPECT_DOUBLE_EQ(arch.inkBounds()->width, 4);
  EXPECT_NEAR(arch.inkBounds()->height, 4, 1e-9);
}

TEST(TextLine, TrailingWhiteSpaceExcludesTheNoBreakSpace) {
  Font a = Font::make(fixture("MarquoTestA.ttf"), 10);
  // A space advances 2.5, so two of them after an A give 6 + 5 = 11 with 5 trailing. Leading space
  // counts in the width but not as trailing, and a line of nothing but spaces is trailing
  // throughout. The no-break space is as wide as a space, yet it stays part of the text.
  struct Case {
    const char* text;
    double width, trailing;
  } cases[] = {
      {"A  ", 11, 5},
      {" A", 8.5, 0},
      {"A\u00a0", 8.5, 0},
      {"   ", 7.5, 7.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Line line = shape(c.text, a);
    EXPECT_DOUBLE_EQ(line.width(), c.width);
    EXPECT_DOUBLE_EQ(line.trailingWhitespace(), c.trailing);
  }
  // Whatever a tab and a line break advance in a face without them, they are trailing.
  Line tabbed = shape("A \t\n", a);
  // Subtracting the A's 6 leaves the space, tab and line break together, which avoids assuming
  // what the face advances for characters it lacks.
  EXPECT_DOUBLE_EQ(tabbed.trailingWhitespace(), tabbed.width() - 6);
}

TEST(TextLine, KernAddsToTheAdvanceOfItsCharacter) {
  Font a = Font::make(fixture("MarquoTestA.ttf"), 10);
  AttributedText text;
  text.append("1", a, WHITE);
  text.kernLast(-2.5);
  text.append("1", a, WHITE);
  Line line = Line::shape(text);
  // Each 1 advances 5. The kern shortens the first to 2.5, so the second run starts at 2.5 and the
  // line ends at 2.5 + 5 = 7.5.
  EXPECT_DOUBLE_EQ(line.width(), 7.5);
  ASSERT_EQ(line.runs().size(), 2u);
  EXPECT_DOUBLE_EQ(line.runs()[1].positions[0].x, 2.5);
}

TEST(TextLine, CharactersFallBackThroughTheCascadeWithClustersKeptWhole) {
  Font font = Font::make(fixture("MarquoTestA.ttf").withCascade({fixture("MarquoTestB.ttf")}), 10);
  // The accents add no width, so the three clusters measure 6, 7 and 6. Choosing a face per
  // character would split the middle cluster, because face A has the accent but not the B; the
  // face has to be chosen for the cluster as a whole.
  Line line = shape("AB\u0301A\u0301", font);
  ASSERT_EQ(line.runs().size(), 3u);
  EXPECT_EQ(line.runs()[0].face->postScriptName(), "MarquoTestA-Regular");
  EXPECT_EQ(line.runs()[1].face->postScriptName(), "MarquoTestB-Regular");
  EXPECT_EQ(line.runs()[1].count, 2u);  // B with its accent, though face A has the accent
  EXPECT_EQ(line.runs()[2].face->postScriptName(), "MarquoTestA-Regular");
  EXPECT_DOUBLE_EQ(line.width(), 6 + 7 + 6);
  // Ascent and descent are the largest of the runs'.
  EXPECT_DOUBLE_EQ(line.ascent(), 9);
  EXPECT_DOUBLE_EQ(line.descent(), 3);
  // The syllable's box in face B: (200, -200)-(1800, 1600) at 10 / 2000.
  Line syllable = shape("\uac00", font);
  EXPECT_EQ(*syllable.inkBounds(), (draw::Rect{1, -1, 8, 9}));
}

TEST(TextLine, ACharacterNoCascadeFaceHasComesFromFontconfig) {
  Font a = Font::make(fixture("MarquoTestA.ttf"), 10);
  Line line = shape("A\u0e01\u0e02", a);  // two Thai letters: one run of the fallback face
  ASSERT_EQ(line.runs().size(), 2u);
  EXPECT_EQ(line.runs()[1].count, 2u);
  EXPECT_NE(line.runs()[1].face->postScriptName(), "MarquoTestA-Regular");
  EXPECT_TRUE(line.runs()[1].face->face().hasCharacter(U'\u0e01'));
}

TEST(TextLine, EmptyTextsAndNonPositiveSizesMeasureNothing) {
  EXPECT_EQ(Line::shape(AttributedText()).width(), 0);
  EXPECT_EQ(Line::shape(AttributedText()).ascent(), 0);
  EXPECT_FALSE(Line::shape(AttributedText()).inkBounds());
  // Zero and negative sizes must give a width of 0, not a mirrored or negative one.
  for (double size : {0.0, -4.0}) {
    Line line = shape("AA", Font::make(fixture("MarquoTestA.ttf"), size));
    EXPECT_EQ(line.width(), 0) << size;
  }
}

TEST(TextLine, DrawsItsGlyphRunsInTextSpace) {
  Font a = Font::make(fixture("MarquoTestA.ttf"), 10);
  Line line = shape("A1", a);
  draw::RecordingCanvas recorder;
  line.draw(recorder);
  auto runs = recorder.calls(draw::RecordingCanvas::Op::Glyphs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].font, "MarquoTestA-Regular 10.0");
  EXPECT_EQ(runs[0].positions, (std::vector<draw::Point>{{0, 0}, {6, 0}}));

  draw::Bitmap bitmap(20, 12);
  {
    draw::CairoCanvas canvas(bitmap);
    // Puts the baseline at row 10 and turns y upwards, as text space expects. Row 6 then lies
    // about 3.5 points above the baseline, within the height of both glyphs, and row 11 lies below
    // it.
    canvas.translate(0, 10);
    canvas.scale(1, -1);
    line.draw(canvas);
  }
  EXPECT_EQ(bitmap.pixel(3, 6)[3], 255);  // inside the A: x 1..5, 3..10 down
  EXPECT_EQ(bitmap.pixel(0, 6)[3], 0);
  EXPECT_EQ(bitmap.pixel(8, 6)[3], 255);  // inside the 1: x 8..9
  EXPECT_EQ(bitmap.pixel(3, 11)[3], 0);   // below the baseline
}

TEST(TextFontConfig, NamesResolveByPostScriptNameFamilyAndTheProjectAliases) {
  auto dejavu = FontConfig::named("DejaVuSans-Bold");
  ASSERT_TRUE(dejavu);
  EXPECT_EQ(dejavu->postScriptName(), "DejaVuSans-Bold");
  EXPECT_TRUE(FontConfig::named("No Such Font Anywhere"));  // fontconfig's default font
  ASSERT_TRUE(FontConfig::useAliases(std::string(MARQUO_SOURCE_DIR) + "/resources/fonts.conf"));
  // The failing call comes after the successful one, so the lookups below also show that a missing
  // file leaves the loaded aliases in use.
  EXPECT_FALSE(FontConfig::useAliases("/no/such/aliases.conf"));
  struct Case {
    const char* name;
    char32_t needs;
  } cases[] = {{"Thonburi-Bold", U'\u0e01'},
               {"PingFangSC-Semibold", U'\u4e2d'},
               {"Gmarket", U'\uac00'},
               {"LineSeedJP", U'\u3042'},
               {"Futura-Bold", U'A'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto face = FontConfig::named(c.name);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->hasCharacter(c.needs));
  }
  EXPECT_EQ(FontConfig::named("Futura-Bold")->family(), "League Spartan");
}

}  // namespace
}  // namespace marquo::text
