/*
 * Checks how stored link documents, a play choice and settings become the content and display
 * options of a sign. The first test walks one table: each row fills a LinkSaved, runs
 * LinkContent::build and compares the source, block order, night window and options with the row's
 * expectations. A row without a source stands for the fallback to the saver's own block, which
 * also brings the desk options. The second test covers what the table leaves open, namely the
 * order of programs and of blocks that share an id.
 */
#include "saver/link/link_content.h"

#include <gtest/gtest.h>

#include "engine/content/samples.h"

namespace marquo {
namespace {

// The id goes into the JSON text unescaped, so it must hold no quote or backslash. Raw UTF-8 bytes
// are fine, and the e-acute row relies on that.
LinkDoc block(const std::string& id, const std::string& effect = "rain") {
  return LinkDoc{"block", R"({"id":")" + id + R"(","effect":")" + effect + R"("})"};
}

// Slots may repeat or name blocks that have no document, which is what the program rows need. For
// {"a", "x"} the items become two objects joined by one comma; an empty list gives "items":[].
LinkDoc program(const std::string& id, const std::vector<std::string>& slots) {
  std::string items;
  for (const std::string& slot : slots) {
    if (!items.empty()) items += ",";
    items += R"({"block":")" + slot + R"(","sec":5,"passes":1})";
  }
  return LinkDoc{"program", R"({"id":")" + id + R"(","name":"P","items":[)" + items + "]}"};
}

const LinkDoc SCHEDULE{"schedule", R"({"base":{"kind":"block","id":"a"},"entries":[]})"};

enum class Desk { Yes, No };

// What the settings decide: dot rows, mirror, language and night window.
struct Drawn {
  std::int64_t dots;
  bool mirror;
  std::string lang;
  std::optional<Night> night;
};
// The expectation when no settings apply. "de" is the language the table test passes to build, so
// it shows up wherever the settings name none. The unlinked row expects this too although it
// stores "dots":5, because settings count only while linked.
const Drawn PLAIN{3, false, "de", std::nullopt};

struct Case {
  const char* name;
  bool linked;
  std::map<std::string, LinkDoc> docs;
  std::optional<std::string> play;
  std::optional<std::string> settings;
  std::optional<Source> source;  // none: the saver's own block
  // Compared only when source is set. Rows that fall back leave it empty, and their library is
  // checked against the saver's own sample instead.
  std::vector<std::string> blockOrder;
  Desk desk;
  Drawn drawn;
};

const Night NIGHT{true, 1320, 420, 0.3};
// Must stay equal to NIGHT field by field. The row with "dots":"five" also splices this text in
// yet expects no night, which shows that one bad field discards the settings as a whole.
const std::string NIGHT_JSON = R"("night":{"on":true,"start":1320,"end":420,"level":0.3})";

std::vector<Case> cases() {
  // Document ids and block ids run in different orders on purpose: z1, z2, z3 hold c, a, b. An
  // expected order of a, b, c can therefore come only from sorting by block id, not from walking
  // the map.
  const std::map<std::string, LinkDoc> three{{"z1", block("c")}, {"z2", block("a")}, {"z3", block("b")}};
  // Takes the map by value, so each row gets its own copy and the shared one stays unchanged for
  // later rows. An id already in the map would be replaced.
  auto with = [](std::map<std::string, LinkDoc> docs, std::string id, LinkDoc doc) {
    docs[std::move(id)] = std::move(doc);
    return docs;
  };
  // Program rows turn on how many items still name a block. {"a", "a", "x"} leaves two, so the
  // program stays the source; {"x", "b"} leaves one, which plays as plain block b; {"x"} leaves
  // none and falls back. In the last row the raw bytes would put "e" (0x65) before "f" (0x66), but
  // composed the letter is U+00E9, which sorts after it.
  return {
      {"not linked: the saver's own sign",
       false,
       three,
       R"({"kind":"random"})",
       R"({"dots":5})",
       {},
       {},
       Desk::Yes,
       PLAIN},
      {"linked without play or schedule: own sign with the settings",
       true,
       three,
       {},
       R"({"dots":5,"mirror":true,"lang":"ko",)" + NIGHT_JSON + "}",
       {},
       {},
       Desk::Yes,
       {5, true, "ko", NIGHT}},
      {"random without blocks", true, {}, R"({"kind":"random"})", {}, {}, {}, Desk::Yes, PLAIN},
      {"random: every block in id order, 10 s each",
       true,
       three,
       R"({"kind":"random"})",
       {},
       Source::random({"a", "b", "c"}, 10),
       {"a", "b", "c"},
       Desk::No,
       PLAIN},
      {"program naming one block twice and a missing one",
       true,
       with(three, "p", program("p1", {"a", "a", "x"})),
       R"({"kind":"program","id":"p1"})",
       {},
       Source::program("p1"),
       {"a", "b", "c"},
       Desk::No,
       PLAIN},
      {"program naming a missing and one existing block",
       true,
       with(three, "p", program("p1", {"x", "b"})),
       R"({"kind":"program","id":"p1"})",
       {},
       Source::block("b"),
       {"a", "b", "c"},
       Desk::No,
       PLAIN},
      {"program naming no existing block",
       true,
       with(three, "p", program("p1", {"x"})),
       R"({"kind":"program","id":"p1"})",
       {},
       {},
       {},
       Desk::Yes,
       PLAIN},
      {"program that is missing",
       true,
       three,
       R"({"kind":"program","id":"p9"})",
       {},
       {},
       {},
       Desk::Yes,
       PLAIN},
      {"block play of a known block",
       true,
       three,
       R"({"kind":"block","id":"b"})",
       {},
       Source::block("b"),
       {"a", "b", "c"},
       Desk::No,
       PLAIN},
      {"block play of an unknown block",
       true,
       three,
       R"({"kind":"block","id":"q"})",
       {},
       {},
       {},
       Desk::Yes,
       PLAIN},
      {"off play", true, three, R"({"kind":"off"})", {}, {}, {}, Desk::Yes, PLAIN},
      {"schedule in force without play",
       true,
       with(three, "s1", SCHEDULE),
       {},
       R"({"schedule":true,"scheduleId":"s1"})",
       Source::schedule(Play::off()),
       {"a", "b", "c"},
       Desk::No,
       PLAIN},
      {"schedule in force with play",
       true,
       with(three, "s1", SCHEDULE),
       R"({"kind":"block","id":"c"})",
       R"({"schedule":true,"scheduleId":"s1"})",
       Source::schedule(Play::block("c")),
       {"a", "b", "c"},
       Desk::No,
       PLAIN},
      {"schedule document missing: the play decides",
       true,
       three,
       R"({"kind":"block","id":"c"})",
       R"({"schedule":true,"scheduleId":"s1"})",
       Source::block("c"),
       {"a", "b", "c"},
       Desk::No,
       PLAIN},
      {"schedule document undecodable: the play decides",
       true,
       with(three, "s1", LinkDoc{"schedule", R"({"entries":7})"}),
       R"({"kind":"block","id":"c"})",
       R"({"schedule":true,"scheduleId":"s1"})",
       Source::block("c"),
       {"a", "b", "c"},
       Desk::No,
       PLAIN},
      {"schedule without blocks",
       true,
       {{"s1", SCHEDULE}},
       {},
       R"({"schedule":true,"scheduleId":"s1"})",
       {},
       {},
       Desk::Yes,
       PLAIN},
      {"a block whose body is not JSON is left out",
       true,
       with(three, "z0", LinkDoc{"block", "{not json"}),
       R"({"kind":"random"})",
       {},
       Source::random({"a", "b", "c"}, 10),
       {"a", "b", "c"},
       Desk::No,
       PLAIN},
      {"undecodable settings count as none",
       true,
       three,
       {},
       R"({"dots":"five",)" + NIGHT_JSON + "}",
       {},
       {},
       Desk::Yes,
       PLAIN},
      {"an empty language is taken as given",
       true,
       three,
       {},
       R"({"lang":""})",
       {},
       {},
       Desk::Yes,
       {3, false, "", std::nullopt}},
      {"ids compare composed: a decomposed e-acute sorts after f",
       true,
       {{"d1", block("e\xCC\x81")}, {"d2", block("f")}},
       R"({"kind":"random"})",
       {},
       Source::random({"f", "e\xCC\x81"}, 10),
       {"f", "e\xCC\x81"},
       Desk::No,
       PLAIN},
  };
}

TEST(LinkContent, ChoosesTheSourceAndOptionsByTheFirstRuleThatApplies) {
  SignOptions engine;
  engine.seed = 77;  // fields the link never sets stay as the engine holds them
  engine.h24 = false;
  engine.deskRows = 210;
  // The plan and the reading of -4 are expected back unchanged in each row, whichever source wins.
  WeatherPlan plan(WeatherKind::rain, WeatherKind::clear, 12);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const SaverLook look;
    LinkSaved saved;
    saved.linked = c.linked;
    saved.docs = c.docs;
    saved.play = c.play;
    saved.settings = c.settings;
    const auto [content, options] = LinkContent::build({look, saved, plan, TempReading(-4), engine, "de"});

    // A row without a source expects the sample block's id here, so the fallback is checked as a
    // real source and not merely as a missing one.
    const Source expected = c.source.value_or(Source::block(Samples::saverId()));
    EXPECT_EQ(content.source, expected);
    // The id alone would not show that the block was built from this look, so the whole library is
    // compared with one made directly from the sample.
    if (!c.source) {
      EXPECT_EQ(content.library, SignContent::block(Samples::saver(look)).library);
    }
    std::vector<std::string> order;
    for (const Block& b : content.library.blocks) order.push_back(b.id);
    if (c.source) {
      EXPECT_EQ(order, c.blockOrder);
    }
    EXPECT_EQ(content.night, c.drawn.night);

    EXPECT_EQ(options.dots, c.drawn.dots);
    EXPECT_EQ(options.mirror, c.drawn.mirror);
    EXPECT_EQ(options.lang, c.drawn.lang);
    EXPECT_EQ(options.weather, plan);
    EXPECT_EQ(options.temp, TempReading(-4));
    EXPECT_EQ(options.seed, 77u);
    EXPECT_FALSE(options.h24);
    if (c.desk == Desk::Yes) {
      // The 210 comes from the engine options above, whereas the scales and speed below are set
      // nowhere in this test and so must come from build.
      EXPECT_EQ(options.deskRows, 210);
      EXPECT_EQ(options.clockScale, 0.65);
      EXPECT_EQ(options.fxScale, 0.6);
      EXPECT_EQ(options.planeScale, 2.2);
      EXPECT_TRUE(options.places);
      EXPECT_EQ(options.motionSpeed, 0.5);
    } else {
      // The engine still holds 210 in these rows, so an empty value proves that build clears it
      // for linked content and does not just leave it alone.
      EXPECT_FALSE(options.deskRows.has_value());
      EXPECT_EQ(options.clockScale, 1);
      EXPECT_EQ(options.fxScale, 1);
      EXPECT_EQ(options.planeScale, 1);
      EXPECT_FALSE(options.places);
      EXPECT_EQ(options.motionSpeed, 1);
    }
  }
}

// Two documents carry block id "a", and the effects snow and stars tell them apart. Sorting by
// block id must be stable here: d1 comes before d2, so snow stays first.
TEST(LinkContent, ProgramsKeepDocumentIdOrderAndEqualBlockIdsKeepTheirOrder) {
  const SaverLook look;
  LinkSaved saved;
  saved.linked = true;
  // The map sorts its keys, so q1 precedes q2 although it is written last.
  saved.docs = {{"d1", block("a", "snow")},
                {"d2", block("a", "stars")},
                {"q2", program("p2", {"a", "a"})},
                {"q1", program("p1", {"a", "a"})}};
  saved.play = R"({"kind":"program","id":"p1"})";
  const SignOptions engine;
  const auto [content, options] =
      LinkContent::build({look, saved, WeatherPlan(), std::nullopt, engine, "en"});
  ASSERT_EQ(content.library.blocks.size(), 2u);
  EXPECT_EQ(content.library.blocks[0].effect.text(), "snow");
  EXPECT_EQ(content.library.blocks[1].effect.text(), "stars");
  ASSERT_EQ(content.library.programs.size(), 2u);
  EXPECT_EQ(content.library.programs[0].id, "p1");  // document "q1" before "q2"
  // Both items name the existing block "a", so two remain and the program is kept as the source.
  EXPECT_EQ(content.source, Source::program("p1"));
  EXPECT_FALSE(options.temp.has_value());
}

}  // namespace
}  // namespace marquo
