/*
 * Checks that the choice texts of blocks and looks survive reading and writing, whether or not
 * their enum knows them. Single `WireEnum` values come first, the known ones row by row from the
 * tables and the unknown ones by sample; then whole documents holding unknown texts are decoded
 * and encoded again. The last test marks the limit of this tolerance: a choice that is not a JSON
 * string makes its record fail.
 */
#include "engine/content/block_choices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/document.h"
#include "engine/content/saver_look.h"

namespace marquo {
namespace {

// Every text of the enum's table reads as its value and is written back as the same text, and
// no two rows share a value or a text.
template <class E>
void expectTableRoundTrips(const char* name) {
  SCOPED_TRACE(name);
  std::vector<E> values;
  std::vector<std::string_view> texts;
  // The argument picks the table by its type.
  for (const WireText<E>& row : wireTexts(E{})) {
    SCOPED_TRACE(std::string(row.text));
    const WireEnum<E> read = WireEnum<E>::read(row.text);
    EXPECT_EQ(read, row.value);
    EXPECT_EQ(read.text(), row.text);
    EXPECT_EQ(WireEnum<E>(row.value).text(), row.text);
    // Unknown texts read as `Other`, so a row with that value could not be told from a text the
    // table lacks.
    EXPECT_NE(row.value, E::Other);
    // Compared with the earlier rows before this one is added; the other way round each row would
    // meet itself and fail.
    for (const E seen : values) EXPECT_NE(seen, row.value);
    for (const std::string_view seen : texts) EXPECT_NE(seen, row.text);
    values.push_back(row.value);
    texts.push_back(row.text);
  }
}

TEST(BlockChoices, EveryKnownTextReadsAsItsValueAndIsWrittenBackUnchanged) {
  expectTableRoundTrips<TextMotion>("motion");
  expectTableRoundTrips<Twinkle>("twinkle");
  expectTableRoundTrips<EffectKey>("effect");
  expectTableRoundTrips<LookMotion>("look motion");
  // The loop above would pass on an empty table, so the sizes are pinned too. A new row needs its
  // count raised here.
  EXPECT_EQ(TEXT_MOTIONS.size(), 3u);
  EXPECT_EQ(TWINKLES.size(), 3u);
  EXPECT_EQ(EFFECT_KEYS.size(), 13u);
  EXPECT_EQ(LOOK_MOTIONS.size(), 3u);
}

// Texts a newer peer or a hand-edited document may hold: none is refused, each is kept.
TEST(BlockChoices, UnknownTextsReadAsOtherAndAreWrittenBackUnchanged) {
  // Several are near misses of known texts: reading is exact, so a capital letter or a space at
  // either end already makes a text unknown.
  const char* const unknown[] = {"", "bounce", "Swing", "NONE", " slide", "off ", "sky2", "스카이", "\"q\""};
  for (const char* text : unknown) {
    SCOPED_TRACE(text);
    const auto motion = WireEnum<TextMotion>::read(text);
    const auto twinkle = WireEnum<Twinkle>::read(text);
    const auto effect = WireEnum<EffectKey>::read(text);
    const auto look = WireEnum<LookMotion>::read(text);
    EXPECT_EQ(motion, TextMotion::Other);
    EXPECT_EQ(twinkle, Twinkle::Other);
    EXPECT_EQ(effect, EffectKey::Other);
    EXPECT_EQ(look, LookMotion::Other);
    EXPECT_EQ(motion.text(), text);
    EXPECT_EQ(twinkle.text(), text);
    EXPECT_EQ(effect.text(), text);
    EXPECT_EQ(look.text(), text);
  }
  // Unknown values are equal only when their texts are, so records holding them compare and key
  // as the texts did.
  EXPECT_EQ(WireEnum<EffectKey>::read("lava"), WireEnum<EffectKey>::read("lava"));
  EXPECT_NE(WireEnum<EffectKey>::read("lava"), WireEnum<EffectKey>::read("Lava"));
  // Built from the enum value, `Other` has no text of its own and equals what the empty text reads
  // as.
  EXPECT_EQ(WireEnum<EffectKey>(EffectKey::Other), WireEnum<EffectKey>::read(""));
}

TEST(BlockChoices, UnknownValuesDecodeAndReencodeByteForByte) {
  // Keys in the order and form the encoder writes them, so the text must come back unchanged.
  const std::string library =
      R"({"blocks":[{"id":"a","segments":[{"on":true,"text":"Hi","color":"#FFD60A"}],"spacing":false,)"
      R"("font":"jost","size":0.6,"twinkle":"glow","motion":"bounce","effect":"lava",)"
      R"("clock":{"on":false,"color":"#F1F4C6"},"dday":{"on":true,"date":"2030-01-01","time":0,)"
      R"("form":"d","first":false,"color":"#FFFFFF","arrive":{"on":true,"text":"Now","color":"#FF0000",)"
      R"("effect":"volcano"}}},{"id":"b","segments":[],"spacing":false,"font":"jost","size":0.6,)"
      R"("twinkle":"","motion":"Slide","effect":"","clock":{"on":false,"color":"#F1F4C6"}}],"programs":[]})";
  const auto decoded = json::parse<Library>(library);
  ASSERT_TRUE(decoded) << json::lastFailure();
  const Block& a = decoded->blocks[0];
  EXPECT_EQ(a.twinkle, Twinkle::Other);
  EXPECT_EQ(a.motion, TextMotion::Other);
  EXPECT_EQ(a.effect, EffectKey::Other);
  EXPECT_EQ(a.dday->arrive.effect, EffectKey::Other);
  EXPECT_EQ(decoded->blocks[1].motion, TextMotion::Other);
  // Holds only if the empty twinkle and effect of block "b" are written as empty texts, not left
  // out like absent fields.
  EXPECT_EQ(json::encode(*decoded), library);

  const std::string look =
      R"({"line":"date","dday":"","effect":"lava","color":"#FFFFFF","music":false,"weatherSound":false,)"
      R"("volume":0.5,"realWeather":true,"motion":"drift","show":"clock","text":""})";
  const auto lookDecoded = json::parse<SaverLook>(look);
  ASSERT_TRUE(lookDecoded) << json::lastFailure();
  EXPECT_EQ(lookDecoded->effect, EffectKey::Other);
  EXPECT_EQ(lookDecoded->motion, LookMotion::Other);
  EXPECT_EQ(json::encode(*lookDecoded), look);
}

TEST(BlockChoices, AChoiceThatIsNotATextFailsTheRecord) {
  // An empty object decodes as a block, so the one key in each of these is what makes it fail.
  for (const char* bad :
       {R"({"motion":1})", R"({"twinkle":true})", R"({"effect":["rain"]})", R"({"effect":{}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(json::parse<Block>(bad));
  }
  EXPECT_FALSE(json::parse<Arrive>(R"({"on":true,"text":"","color":"","effect":3})"));
  EXPECT_FALSE(json::parse<SaverLook>(R"({"motion":0})"));
  EXPECT_FALSE(json::parse<SaverLook>(R"({"effect":false})"));
}

}  // namespace
}  // namespace marquo
