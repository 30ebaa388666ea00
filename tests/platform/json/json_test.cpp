/*
 * Decodes and encodes two small record types to pin down how JSON maps to structs. Each type has a
 * pair of overloads: fromJson chains field readers that end in ok(), and toJson chains field
 * writers that end in done(). Sign holds a list of Piece, so its conversions also exercise nested
 * records and the path reported for a failure inside them. The tests go from single malformed
 * fields through defaults and whole lists to encoded text and a round trip.
 */
#include "platform/json/json.h"

#include <gtest/gtest.h>

namespace marquo::json::testing {

// A small record family with every field kind, shaped like the sign documents.
struct Piece {
  std::string text;
  std::string color;
  bool operator==(const Piece&) const = default;
};

// The initializers are part of what is tested: they are the values that remain when a lenient key
// is missing or null. That is why runs starts with one element, so that a kept default can be told
// from an empty list.
struct Sign {
  std::int64_t count = 0;                         // required integer
  std::optional<std::string> label;               // optional text
  double size = 0.6;                              // lenient number
  bool spacing = false;                           // lenient boolean
  std::optional<std::int64_t> gap;                // lenient, may be absent
  std::vector<Piece> runs{{"Hello", "#FFD60A"}};  // lenient list of strict records
  bool operator==(const Sign&) const = default;
};

bool fromJson(const Value& value, Piece& out) {
  return Fields(value).required("text", out.text).required("color", out.color).ok();
}
Value toJson(const Piece& run) {
  return Object().field("text", run.text).field("color", run.color).done();
}

// Lenient forgives only a missing or null key; a present value of the wrong type still fails the
// record, as "size":"big" does.
bool fromJson(const Value& value, Sign& out) {
  return Fields(value)
      .required("count", out.count)
      .optional("label", out.label)
      .lenient("size", out.size)
      .lenient("spacing", out.spacing)
      .lenient("gap", out.gap)
      .lenient("runs", out.runs)
      .ok();
}
Value toJson(const Sign& sign) {
  return Object()
      .field("count", sign.count)
      .field("label", sign.label)
      .field("size", sign.size)
      .field("spacing", sign.spacing)
      .field("gap", sign.gap)
      .field("runs", sign.runs)
      .done();
}

struct DecodeCase {
  const char* name;
  const char* text;
  bool decodes;
  const char* failure;  // where decoding failed, when it did
};

TEST(JsonDecode, FieldKindsAndStrictness) {
  // A failure reads as path, colon, reason. The path is built through lists and records, as in
  // runs[1].color for the second run, and is empty when the top-level value itself is wrong.
  // Integers go by value, not spelling: 3.0 is accepted and 1.5 is not, while 1e19 lies above the
  // 64-bit maximum of about 9.22e18.
  const DecodeCase cases[] = {
      {"all present", R"({"count":3,"label":"a","size":1,"spacing":true,"gap":1,"runs":[]})", true, ""},
      {"lenient and optional missing", R"({"count":3})", true, ""},
      {"nulls keep defaults", R"({"count":3,"label":null,"size":null,"gap":null,"runs":null})", true, ""},
      {"unknown keys ignored", R"({"count":3,"extra":{"deep":[1,2]}})", true, ""},
      {"integral float is an integer", R"({"count":3.0})", true, ""},
      {"required missing", R"({"size":1})", false, "count: missing"},
      {"required null", R"({"count":null})", false, "count: missing"},
      {"integer given 1.5", R"({"count":1.5})", false, "count: expected an integer"},
      {"integer given true", R"({"count":true})", false, "count: expected an integer"},
      {"integer given text", R"({"count":"3"})", false, "count: expected an integer"},
      {"integer beyond 64 bits", R"({"count":1e19})", false, "count: expected an integer"},
      {"optional wrong type", R"({"count":3,"label":5})", false, "label: expected a text"},
      {"lenient wrong type", R"({"count":3,"size":"big"})", false, "size: expected a number"},
      {"boolean given 1", R"({"count":3,"spacing":1})", false, "spacing: expected true or false"},
      {"nested missing", R"({"count":3,"runs":[{"text":"a","color":"#fff"},{"text":"b"}]})", false,
       "runs[1].color: missing"},
      {"list given object", R"({"count":3,"runs":{}})", false, "runs: expected a list"},
      {"list element null", R"({"count":3,"runs":[null]})", false, "runs[0]: expected an object"},
      {"not an object", R"([1,2])", false, ": expected an object"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string failure;
    const std::optional<Sign> sign = parse<Sign>(c.text, &failure);
    EXPECT_EQ(sign.has_value(), c.decodes);
    if (!c.decodes) {
      EXPECT_EQ(failure, c.failure);
    }
  }
}

TEST(JsonDecode, MissingAndNullKeepDefaultsWhilePresentValuesReplace) {
  const Sign defaults = *parse<Sign>(R"({"count":1,"gap":null})");
  EXPECT_EQ(defaults.size, 0.6);
  EXPECT_FALSE(defaults.gap);
  EXPECT_EQ(defaults.runs, (std::vector<Piece>{{"Hello", "#FFD60A"}}));

  // The given list takes the place of the default run and is not appended to it, so one run is
  // left, not two.
  const Sign given = *parse<Sign>(R"({"count":-4,"size":2,"gap":2,"runs":[{"text":"x","color":"#000000"}]})");
  EXPECT_EQ(given.count, -4);
  EXPECT_EQ(given.size, 2.0);
  EXPECT_EQ(given.gap, 2);
  EXPECT_EQ(given.runs, (std::vector<Piece>{{"x", "#000000"}}));
}

TEST(JsonDecode, TextThatIsNotJsonGivesNothing) {
  // The last text is a quoted lone 0xFF byte, which is not valid UTF-8. Syntax errors carry no
  // field path, just the fixed message.
  for (const char* text : {"", "{", "{\"count\":1,}", "nul", "{\"count\":1} trailing", "\"\xff\""}) {
    SCOPED_TRACE(text);
    std::string failure;
    EXPECT_FALSE(parse<Sign>(text, &failure));
    EXPECT_EQ(failure, "not JSON");
  }
}

TEST(JsonDecode, ListsOfRecordsDecodeWhole) {
  EXPECT_EQ(parse<std::vector<Piece>>(R"([{"text":"a","color":"b"}])")->size(), 1u);
  // One bad element, here the second without its color, refuses the whole list; no shortened list
  // comes back.
  EXPECT_FALSE(parse<std::vector<Piece>>(R"([{"text":"a","color":"b"},{"text":"a"}])"));
}

TEST(JsonEncode, TableOrderOptionalsLeftOutShortestNumbers) {
  // The unset label and gap leave no key at all, whereas fields still at their defaults are
  // written out.
  Sign sign;
  sign.count = 2;
  EXPECT_EQ(encode(sign),
            R"({"count":2,"size":0.6,"spacing":false,"runs":[{"text":"Hello","color":"#FFD60A"}]})");

  sign.label = "k";
  sign.gap = 1;
  sign.size = 100000.0;
  sign.runs.clear();
  EXPECT_EQ(encode(sign), R"({"count":2,"label":"k","size":100000.0,"spacing":false,"gap":1,"runs":[]})");
}

TEST(JsonEncode, RoundTripsAndEqualRecordsEncodeAlike) {
  Sign sign;
  sign.count = 9;
  sign.label = "Grüße 한국어";
  // This sum is not the double nearest 0.3, so the equality below holds only if the encoder writes
  // enough digits to restore it exactly.
  sign.size = 0.1 + 0.2;
  const std::string text = encode(sign);
  const std::optional<Sign> back = parse<Sign>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, sign);
  EXPECT_EQ(encode(*back), text);
}

}  // namespace marquo::json::testing
