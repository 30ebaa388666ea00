/*
 * Pins the JSON form of the sign's documents: the defaults of a new block, which texts decode and
 * which fail, the exact text written, and how a block's segments become runs. `json::parse` gives
 * an empty optional on failure, so the strictness table compares success alone, while other tests
 * look at the failure path and the decoded values. The encoding tests compare literal text, so a
 * change in field order breaks them even where the values still round-trip.
 */
#include "engine/content/document.h"

#include <gtest/gtest.h>

#include <regex>

namespace marquo {
namespace {

TEST(Block, NewBlocksHaveDefaultsAndFreshLowercaseIds) {
  const Block first;
  const Block second;
  // The form of a random (version 4) UUID: the third group starts with 4 and the fourth with 8, 9,
  // a or b.
  EXPECT_TRUE(std::regex_match(
      first.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << first.id;
  EXPECT_NE(first.id, second.id);
  // The id takes part in equality, so two blocks that are otherwise at their defaults still
  // differ.
  EXPECT_NE(first, second);
  ASSERT_EQ(first.segments.size(), 2u);
  EXPECT_EQ(first.segments[0], Segment("Hello", "#FFD60A"));
  EXPECT_EQ(first.segments[1], Segment("!", "#2AA8FF"));
  EXPECT_EQ(first.clock.color, "#F1F4C6");
  EXPECT_FALSE(first.clock.on);
}

TEST(BlockDecode, EmptyAndNullKeysKeepDefaultsWithANewId) {
  const auto a = json::parse<Block>("{}");
  const auto b = json::parse<Block>("{}");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->id, b->id);
  EXPECT_NE(*a, *b);
  Block expected;
  // Each parse makes its own id, so it is copied over first; the comparison then covers the
  // remaining fields.
  expected.id = a->id;
  EXPECT_EQ(*a, expected);

  // In a block null counts as absent: the size goes back to 0.6, and a null id is replaced by a
  // new one of 36 characters, 32 digits and four hyphens.
  const auto nulls = json::parse<Block>(R"({"id":null,"gap":null,"size":null,"clock":null})");
  ASSERT_TRUE(nulls);
  EXPECT_EQ(nulls->id.size(), 36u);
  EXPECT_FALSE(nulls->gap);
  EXPECT_EQ(nulls->size, 0.6);
}

// Each document is decoded as the named record; `ok` says whether it must decode at all.
struct DecodeCase {
  const char* name;
  // Must be one of the six names that `decodes()` compares with.
  const char* kind;
  const char* text;
  bool ok;
};

bool decodes(const DecodeCase& c) {
  const std::string kind = c.kind;
  if (kind == "block") return json::parse<Block>(c.text).has_value();
  if (kind == "program") return json::parse<Program>(c.text).has_value();
  if (kind == "library") return json::parse<Library>(c.text).has_value();
  if (kind == "schedule") return json::parse<Schedule>(c.text).has_value();
  if (kind == "play") return json::parse<Play>(c.text).has_value();
  if (kind == "night") return json::parse<Night>(c.text).has_value();
  // Without this a misspelt kind in a row that expects `false` would pass unnoticed, since the
  // function returns false for it as well.
  ADD_FAILURE() << "unknown kind " << kind;
  return false;
}

TEST(DocumentDecode, StrictnessTable) {
  // A block's own keys may be missing, but the records inside it are strict: a clock needs its
  // colour, a countdown its `arrive`. Whole-number fields take 1.0 but refuse 1.5. Null passes for
  // an optional field such as the clock's `show` and fails for a required one such as the clock's
  // `color` or the library's `programs`. One bad nested block fails the whole library.
  const DecodeCase cases[] = {
      {"block with an unknown key", "block", R"({"whatever":[1,2]})", true},
      {"block size as text", "block", R"({"size":"big"})", false},
      {"block gap as fraction", "block", R"({"gap":1.5})", false},
      {"block gap as integral float", "block", R"({"gap":1.0})", true},
      {"block spacing as number", "block", R"({"spacing":1})", false},
      {"clock with only on", "block", R"({"clock":{"on":true}})", false},
      {"clock with null colour", "block", R"({"clock":{"on":true,"color":null}})", false},
      {"clock with optional nulls", "block",
       R"({"clock":{"on":true,"color":"#fff","show":null,"dday":null}})", true},
      {"segment lacking colour", "block", R"({"segments":[{"on":true,"text":"a"}]})", false},
      {"segments not a list", "block", R"({"segments":{"on":true}})", false},
      {"countdown lacking arrive", "block",
       R"({"dday":{"on":true,"date":"2025-1-1","time":0,"form":"d","first":false,"color":"#fff"}})", false},
      {"countdown time as float", "block",
       R"({"dday":{"on":true,"date":"2025-1-1","time":60.0,"form":"d","first":false,"color":"#fff",
           "arrive":{"on":false,"text":"","color":"","effect":"none"}}})",
       true},
      {"block not an object", "block", R"([1])", false},
      {"program without shuffle", "program", R"({"id":"p","name":"n","items":[]})", true},
      {"slot without passes", "program", R"({"id":"p","name":"n","items":[{"block":"b","sec":3}]})", false},
      {"slot passes as fraction", "program",
       R"({"id":"p","name":"n","items":[{"block":"b","sec":3,"passes":0.5}]})", false},
      {"slot sec as integer", "program",
       R"({"id":"p","name":"n","items":[{"block":"b","sec":3,"passes":1}]})", true},
      {"library without schedule", "library", R"({"blocks":[],"programs":[]})", true},
      {"library with null programs", "library", R"({"blocks":[],"programs":null})", false},
      {"library with a bad nested block", "library", R"({"blocks":[{},{"clock":{"on":true}}],"programs":[]})",
       false},
      {"schedule entry day as text", "schedule",
       R"({"base":{"kind":"off"},"entries":[{"id":"e","days":["1"],"start":0,"end":10,"play":{"kind":"off"}}]})",
       false},
      {"play kind missing", "play", R"({"id":"x"})", false},
      {"night level as text", "night", R"({"on":true,"start":0,"end":10,"level":"0.3"})", false},
      {"night start as boolean", "night", R"({"on":true,"start":true,"end":10,"level":0.3})", false},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodes(c), c.ok);
  }
}

TEST(DocumentDecode, FailureNamesThePathInside) {
  std::string failure;
  // The first block is empty and decodes from its defaults, so the path has to name index 1. It
  // then leads through the segment list down to the missing key.
  EXPECT_FALSE(json::parse<Library>(R"({"blocks":[{},{"segments":[{"on":true,"text":"a"}]}],"programs":[]})",
                                    &failure));
  EXPECT_EQ(failure, "blocks[1].segments[0].color: missing");
}

TEST(DocumentDecode, PlayOffAndLibraryWithoutSchedule) {
  EXPECT_EQ(json::parse<Play>(R"({"kind":"off"})"), Play::off());
  EXPECT_EQ(json::parse<Play>(R"({"kind":"block","id":"b"})"), Play::block("b"));
  const auto library = json::parse<Library>(R"({"blocks":[],"programs":[{"id":"p","name":"n","items":[]}]})");
  ASSERT_TRUE(library);
  EXPECT_FALSE(library->schedule);
  EXPECT_FALSE(library->programs[0].shuffle);
  // An absent schedule or shuffle stays absent: neither null nor false is written in its place.
  EXPECT_EQ(json::encode(*library), R"({"blocks":[],"programs":[{"id":"p","name":"n","items":[]}]})");
}

TEST(DocumentEncode, TableOrderAndAbsentFieldsLeftOut) {
  Block block;
  block.id = "b1";
  EXPECT_EQ(
      json::encode(block),
      R"({"id":"b1","segments":[{"on":true,"text":"Hello","color":"#FFD60A"},{"on":true,"text":"!","color":"#2AA8FF"}],)"
      R"("spacing":false,"font":"jost","size":0.6,"twinkle":"off","motion":"swing","effect":"rain",)"
      R"("clock":{"on":false,"color":"#F1F4C6"}})");

  block.gap = 1;
  block.digit = "exo2";
  // An optional that holds `false` is written; one without a value, like the clock's `show` here,
  // is left out.
  block.clock.weekday = false;
  block.dday = Dday{
      true, "2026-01-01", 0, "d", false, "#6F8CFF", Arrive{true, "Yay", "#FFD60A", EffectKey::Fireworks}};
  const std::string text = json::encode(block);
  // An optional field appears at its own place in the field order: `gap` between `spacing` and
  // `font`, `digit` after the countdown at the very end.
  EXPECT_NE(text.find(R"("spacing":false,"gap":1,"font")"), std::string::npos) << text;
  EXPECT_NE(
      text.find(
          R"("clock":{"on":false,"color":"#F1F4C6","weekday":false},"dday":{"on":true,"date":"2026-01-01",)"
          R"("time":0,"form":"d","first":false,"color":"#6F8CFF","arrive":{"on":true,"text":"Yay",)"
          R"("color":"#FFD60A","effect":"fireworks"}},"digit":"exo2"})"),
      std::string::npos)
      << text;
  // The text decodes back to an equal block, and equal blocks encode alike.
  EXPECT_EQ(json::parse<Block>(text), block);
  EXPECT_EQ(json::encode(*json::parse<Block>(text)), text);
}

TEST(DocumentEncode, LibraryRoundTrip) {
  Block block;
  // Slots name their block by id, and the second one has fractional seconds. The entry runs from
  // minute 540 to 1020 of the day, 09:00 to 17:00.
  Library library{{block},
                  {Program{"p", "Shop", {Slot{block.id, 10, 1}, Slot{block.id, 2.5, 0}}, true}},
                  Schedule{Play::off(), {Entry{"e", {1, 2}, 540, 1020, Play::program("p")}}}};
  const std::string text = json::encode(library);
  EXPECT_EQ(json::parse<Library>(text), library);
  EXPECT_NE(
      text.find(
          R"("schedule":{"base":{"kind":"off"},"entries":[{"id":"e","days":[1,2],"start":540,"end":1020,)"
          R"("play":{"kind":"program","id":"p"}}]})"),
      std::string::npos)
      << text;
  // A start after the end is kept as it stands: 1320 is 22:00 and 360 is 06:00, a night across
  // midnight.
  Night night{true, 1320, 360, 0.3};
  EXPECT_EQ(json::encode(night), R"({"on":true,"start":1320,"end":360,"level":0.3})");
}

TEST(BlockRuns, SeparatorsFollowSpacingAndGap) {
  struct Case {
    bool spacing;
    std::optional<std::int64_t> gap;
    const char* second;
  };
  // The gap counts only while `spacing` is on, and a gap of 0 or none gives two spaces.
  const Case cases[] = {
      {false, std::nullopt, "b"}, {false, 1, "b"},  {true, 1, " b"},
      {true, 2, "  b"},           {true, 0, "  b"}, {true, std::nullopt, "  b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    Block block;
    block.spacing = c.spacing;
    block.gap = c.gap;
    // The switched-off and the empty segment between "a" and "b" give no run and no separator of
    // their own, so a gap of 1 yields " b" and not three spaces. The separator is put in front of
    // the later text and takes that segment's colour.
    block.segments = {Segment("a", "#1"), Segment("hidden", "#2", false), Segment("", "#3"),
                      Segment("b", "#4")};
    EXPECT_EQ(block.runs(), (std::vector<marquo::Run>{{"a", "#1"}, {c.second, "#4"}}));
  }
  Block leadingOff;
  leadingOff.spacing = true;
  // A switched-off first segment leaves no separator before the next one. A segment holding a
  // single space is not empty: it makes a run and is followed by a separator.
  leadingOff.segments = {Segment("x", "#1", false), Segment(" ", "#2"), Segment("c", "#3")};
  EXPECT_EQ(leadingOff.runs(), (std::vector<marquo::Run>{{" ", "#2"}, {"  c", "#3"}}));
  Block none;
  none.segments = {};
  EXPECT_TRUE(none.runs().empty());
}

}  // namespace
}  // namespace marquo
