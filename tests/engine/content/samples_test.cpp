/*
 * Checks the ready-made sample library, the saver's sign and the content values wrapped around
 * them against literal words, ids and JSON. The library is built from a language code and a moment
 * in milliseconds, then read by fixed block position: 10 is the saver's sign and 11 the New Year
 * countdown. The user's zone and locale are not arguments, so a UserOverride object has to be
 * constructed before the library is built. The saver test alters one SaverLook step by step, so
 * its later checks depend on what earlier steps left set.
 */
#include "engine/content/samples.h"

#include <gtest/gtest.h>

#include "engine/content/sign_content.h"
#include "platform/cal/calendar.h"
#include "platform/cal/user_settings.h"

namespace marquo {
namespace {

// Works in milliseconds: midnight UTC plus 60000 for each minute, so 23:59 adds 1439 * 60000 =
// 86340000. The date is dereferenced without a check, so the arguments must name a day the
// calendar can produce.
double utcDate(int year, int month, int day, int hour = 0, int minute = 0) {
  return *cal::Calendar("UTC").date(year, month, day) + (hour * 60 + minute) * 60000.0;
}

// The words of each sample block's segments in order, joined by "/".
std::vector<std::string> texts(const Library& library) {
  std::vector<std::string> all;
  for (const Block& block : library.blocks) {
    std::string joined;
    // The slash goes in once something has been collected, so COFFEE and TO GO give COFFEE/TO GO.
    // An empty first segment would leave no slash behind it.
    for (const Segment& segment : block.segments) joined += (joined.empty() ? "" : "/") + segment.text;
    all.push_back(joined);
  }
  return all;
}

TEST(SamplesLibrary, WordsByteForByteInEveryLanguage) {
  cal::UserOverride user({{"en"}, "en_US", "UTC"});
  const double today = utcDate(2025, 6, 1);
  // Words outside ASCII are spelt as UTF-8 bytes. A literal is broken after an escape when the
  // next character is itself a hex digit: unbroken, the two Fs of FFNET would be read as part of
  // the escape before them. Each list holds twelve entries in block order.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"en",
       {"OPEN", "CLOSED", "WELCOME", "BE RIGHT BACK", "COFFEE/TO GO", "TODAY'S SPECIAL/Soup & Bread $8",
        "SALE/50% OFF", "QUIET PLEASE", "HAPPY/DAY", "CHEERS/!", "OPEN", "New Year"}},
      {"ko",
       {"OPEN", "CLOSED", "\xEC\x96\xB4\xEC\x84\x9C \xEC\x98\xA4\xEC\x84\xB8\xEC\x9A\x94",
        "\xEC\x9E\xA0\xEC\x8B\x9C \xEC\x9E\x90\xEB\xA6\xAC \xEB\xB9\x84\xEC\x9B\x80", "COFFEE/TAKE OUT",
        "\xEC\x98\xA4\xEB\x8A\x98\xEC\x9D\x98 \xEB\xA9\x94\xEB\x89\xB4/"
        "\xEA\xB9\x80\xEC\xB9\x98\xEC\xB0\x8C\xEA\xB0\x9C 9,000\xEC\x9B\x90",
        "SALE/50%", "\xEC\xA1\xB0\xEC\x9A\xA9\xED\x9E\x88 \xED\x95\xB4 \xEC\xA3\xBC\xEC\x84\xB8\xEC\x9A\x94",
        "HAPPY/DAY", "CHEERS/!", "OPEN", "\xEC\x83\x88\xED\x95\xB4\xEA\xB9\x8C\xEC\xA7\x80"}},
      {"ja",
       {"OPEN", "CLOSED",
        "\xE3\x81\x84\xE3\x82\x89\xE3\x81\xA3\xE3\x81\x97\xE3\x82\x83\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x9B",
        "\xE3\x81\x9F\xE3\x81\xA0\xE3\x81\x84\xE3\x81\xBE\xE9\x9B\xA2\xE5\xB8\xAD\xE4\xB8\xAD",
        "COFFEE/\xE3\x83\x86\xE3\x82\xA4\xE3\x82\xAF\xE3\x82\xA2\xE3\x82\xA6\xE3\x83\x88",
        "\xE6\x9C\xAC\xE6\x97\xA5\xE3\x81\xAE\xE3\x81\x8A\xE3\x81\x99\xE3\x81\x99\xE3\x82\x81/"
        "\xE6\x97\xA5\xE6\x9B\xBF\xE3\x82\x8F\xE3\x82\x8A\xE3\x83\xA9\xE3\x83\xB3\xE3\x83\x81 "
        "900\xE5\x86\x86",
        "SALE/50%OFF",
        "\xE3\x81\x8A\xE9\x9D\x99\xE3\x81\x8B\xE3\x81\xAB\xE3\x81\x8A\xE9\xA1\x98\xE3\x81\x84\xE3\x81\x97"
        "\xE3\x81\xBE\xE3\x81\x99",
        "HAPPY/DAY", "\xE4\xB9\xBE\xE6\x9D\xAF/!", "OPEN",
        "\xE3\x81\x8A\xE6\xAD\xA3\xE6\x9C\x88\xE3\x81\xBE\xE3\x81\xA7"}},
      {"de",
       {"GE\xC3\x96"
        "FFNET",
        "GESCHLOSSEN", "HERZLICH WILLKOMMEN",
        "BIN GLEICH ZUR\xC3\x9C"
        "CK",
        "KAFFEE/TO GO", "TAGESGERICHT/Gulasch 9,50 \xE2\x82\xAC",
        "SALE/\xE2\x88\x92"
        "50 %",
        "BITTE RUHE", "SCH\xC3\x96NEN/TAG!", "PROST/!",
        "GE\xC3\x96"
        "FFNET",
        "Neujahr"}},
      {"es",
       {"ABIERTO", "CERRADO", "BIENVENIDOS", "VUELVO ENSEGUIDA", "CAF\xC3\x89/PARA LLEVAR",
        "MEN\xC3\x9A DEL D\xC3\x8D"
        "A/Paella 12 \xE2\x82\xAC",
        "REBAJAS/\xE2\x88\x92"
        "50 %",
        "SILENCIO, POR FAVOR",
        "\xC2\xA1"
        "FELIZ/D\xC3\x8D"
        "A!",
        "\xC2\xA1SALUD/!", "ABIERTO", "A\xC3\xB1o Nuevo"}},
  };
  for (const auto& [lang, words] : expected) {
    SCOPED_TRACE(lang);
    const Library library = Samples::library(lang, today);
    EXPECT_EQ(texts(library), words);
    // at() throws for a language missing from the table, whereas the library itself falls back to
    // English words.
    const Samples::W& w = Samples::words().at(lang);
    // The arrival words are separate from the block's own segment: in English the sign reads New
    // Year and the arrival reads HAPPY NEW YEAR.
    EXPECT_EQ(library.blocks[11].dday->arrive.text, w.newYear);
    EXPECT_EQ(library.programs[0].name, w.shop);
    EXPECT_EQ(library.programs[1].name, w.party);
    EXPECT_EQ(library.programs[2].name, w.rest);
  }
  // The loop has already found five different keys, so a size of five rules out a language without
  // an expected list.
  EXPECT_EQ(Samples::words().size(), 5u);
  // These literals are needed because the loop compares the library's arrival words only with this
  // same table, where a wrong word would agree with itself.
  EXPECT_EQ(Samples::words().at("ko").newYear, "HAPPY NEW YEAR");
  EXPECT_EQ(Samples::words().at("de").newYear, "FROHES NEUES JAHR");
  EXPECT_EQ(Samples::words().at("ja").newYear,
            "\xE3\x81\x82\xE3\x81\x91\xE3\x81\xBE\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8A\xE3\x82\x81\xE3\x81\xA7"
            "\xE3\x81\xA8\xE3\x81\x86");
  EXPECT_EQ(Samples::words().at("es").newYear, "FELIZ A\xC3\x91O NUEVO");
}

TEST(SamplesLibrary, LanguageChoiceMotionAndFont) {
  cal::UserOverride user({{"en"}, "en_US", "UTC"});
  struct Case {
    const char* lang;
    const char* open;
    const char* font5;
  };
  // A region suffix is ignored, so es-419 gets the Spanish words, but matching is case-sensitive
  // and ES falls back to English, as do an empty code and languages without samples. The German
  // row shows that font and motion are chosen separately: it slides yet keeps the pixel font.
  const Case cases[] = {
      {"en-GB", "OPEN", "pixel"},
      {"es-419", "ABIERTO", "round"},
      {"ES", "OPEN", "pixel"},
      {"", "OPEN", "pixel"},
      {"fr", "OPEN", "pixel"},
      {"zh-Hans", "OPEN", "pixel"},
      {"de",
       "GE\xC3\x96"
       "FFNET",
       "pixel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    const Library library = Samples::library(c.lang, utcDate(2025, 6, 1));
    EXPECT_EQ(library.blocks[0].segments[0].text, c.open);
    // The expected motion follows from the first word: OPEN stands still and the translated words
    // slide. Wrapping c.open in a string makes this compare characters, not pointers.
    EXPECT_EQ(library.blocks[0].motion.text(), std::string(c.open) == "OPEN" ? "none" : "slide");
    EXPECT_EQ(library.blocks[4].font, c.font5);
  }
}

TEST(SamplesLibrary, IdsProgramsAndFields) {
  cal::UserOverride user({{"en"}, "en_US", "UTC"});
  const Library library = Samples::library("en", utcDate(2025, 6, 1));
  // Asserted, not just expected, because the lines below index up to block 11.
  ASSERT_EQ(library.blocks.size(), 12u);
  // The id's tail is the block's position plus one in hexadecimal, so position 11 ends in 0c.
  // Programs have their own range, starting at 101.
  EXPECT_EQ(library.blocks[0].id, "c1ea0000-5eed-4000-8000-000000000001");
  EXPECT_EQ(library.blocks[11].id, "c1ea0000-5eed-4000-8000-00000000000c");
  EXPECT_EQ(library.blocks[10].id, Samples::saverId());
  EXPECT_EQ(Samples::saverId(), "c1ea0000-5eed-4000-8000-00000000000b");
  EXPECT_FALSE(library.schedule);
  ASSERT_EQ(library.programs.size(), 3u);
  EXPECT_EQ(library.programs[0].id, "c1ea0000-5eed-4000-8000-000000000101");
  EXPECT_EQ(library.programs[1].items,
            (std::vector<Slot>{{Samples::builtInId(9), 10, 2}, {Samples::builtInId(10), 8, 1}}));
  EXPECT_FALSE(library.programs[2].shuffle);
  // A plain sample block carries exactly its listed fields.
  EXPECT_EQ(
      json::encode(library.blocks[4]),
      R"({"id":"c1ea0000-5eed-4000-8000-000000000005","segments":[{"on":true,"text":"COFFEE","color":"#FFF1D0"},)"
      R"({"on":true,"text":"TO GO","color":"#FF9234"}],"spacing":true,"gap":1,"font":"pixel","size":0.6,)"
      R"("twinkle":"off","motion":"slide","effect":"rain","clock":{"on":false,"color":"#FFFFFF"}})");
  // Here the clock is on with its show and weekday fields filled, while the plain block above
  // writes only on and color for its clock.
  EXPECT_EQ(library.blocks[10].clock, (ClockSpec{true, "#FFFFFF", "both", true, std::nullopt, std::nullopt}));
  EXPECT_EQ(library.blocks[10].digit, "exo2");
  const Dday& countdown = *library.blocks[11].dday;
  // With today in June 2025 the target is the next 1 January, and the arrival carries its own
  // words, color and effect.
  EXPECT_EQ(countdown, (Dday{true, "2026-01-01", 0, "d", false, "#6F8CFF",
                             Arrive{true, "HAPPY NEW YEAR", "#FFD60A", EffectKey::Fireworks}}));
}

TEST(SamplesLibrary, CountdownYearIsGregorianInTheUsersZone) {
  struct Case {
    const char* name;
    cal::UserSettings user;
    double today;
    const char* date;
  };
  // The target is the first day of the year after today's year in the user's zone. 16:00 UTC on 31
  // December 2025 is 01:00 on 1 January 2026 in Tokyo, hence 2027. A year taken from the Buddhist
  // calendar would be 543 too high, 2569 in place of 2026.
  const Case cases[] = {
      {"last minute of the year", {{"en"}, "en_US", "UTC"}, utcDate(2025, 12, 31, 23, 59), "2026-01-01"},
      {"a Buddhist calendar setting",
       {{"th-TH"}, "th_TH@calendar=buddhist", "Asia/Bangkok"},
       utcDate(2025, 6, 1),
       "2026-01-01"},
      {"a Japanese calendar setting",
       {{"ja-JP"}, "ja_JP@calendar=japanese", "Asia/Tokyo"},
       utcDate(2025, 6, 1),
       "2026-01-01"},
      {"new year already begun in Tokyo",
       {{"ja"}, "ja_JP", "Asia/Tokyo"},
       utcDate(2025, 12, 31, 16),
       "2027-01-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built afresh for each case and before the call below, which receives only a language and a
    // moment and so must find the zone elsewhere.
    cal::UserOverride user(c.user);
    EXPECT_EQ(Samples::library("en", c.today).blocks[11].dday->date, c.date);
  }
}

TEST(SamplesSaver, TheSaversOwnSign) {
  SaverLook look;
  look.show = "text";
  look.text = "  Hi \n";
  look.motion = LookMotion::Flow;
  look.color = "#FF0000";
  look.effect = EffectKey::Snow;
  Block block = Samples::saver(look);
  EXPECT_EQ(block.id, Samples::saverId());
  // The look's text is trimmed before it becomes the only segment, and the look's color goes to
  // the segment as well as to the clock, even though the clock is off.
  EXPECT_EQ(block.segments, (std::vector<Segment>{Segment("Hi", "#FF0000")}));
  EXPECT_FALSE(block.clock.on);
  EXPECT_EQ(block.motion.text(), "slide");
  EXPECT_EQ(block.effect.text(), "snow");
  EXPECT_EQ(
      json::encode(block),
      R"({"id":"c1ea0000-5eed-4000-8000-00000000000b","segments":[{"on":true,"text":"Hi","color":"#FF0000"}],)"
      R"("spacing":false,"font":"outfit","size":0.5,"twinkle":"sparkle","motion":"slide","effect":"snow",)"
      R"("clock":{"on":false,"color":"#FF0000","show":"both","weekday":true},"digit":"saira"})");

  // With the clock showing, the look's own text gives way to a stock word, and the flowing motion
  // left over from above is shown as none.
  look.show = "clock";
  block = Samples::saver(look);
  EXPECT_EQ(block.segments[0].text, "Marquo!");
  EXPECT_TRUE(block.clock.on);
  EXPECT_EQ(block.motion.text(), "none");

  // show is still "clock" in this loop, so swinging survives beside the clock although flowing
  // does not. "jump" ends up as none, just like "still".
  const std::pair<const char*, const char*> motions[] = {
      {"swing", "swing"}, {"still", "none"}, {"jump", "none"}};
  for (const auto& [mine, shown] : motions) {
    look.motion = WireEnum<LookMotion>::read(mine);
    EXPECT_EQ(Samples::saver(look).motion.text(), shown) << mine;
  }

  struct Line {
    const char* line;
    const char* dday;
    std::optional<std::string> countdown;
  };
  // A countdown reaches the clock only when the line is "dday" and the date is not empty. The date
  // is passed on as written, so 2026-1-1 gains no zeros.
  const Line lines[] = {
      {"dday", "", std::nullopt}, {"date", "2026-1-1", std::nullopt}, {"dday", "2026-1-1", "2026-1-1"}};
  for (const Line& l : lines) {
    SCOPED_TRACE(l.line);
    look.line = l.line;
    look.dday = l.dday;
    EXPECT_EQ(Samples::saver(look).clock.dday, l.countdown);
  }
}

TEST(SignContent, BlockAndSampleContents) {
  Block block;
  const SignContent content = SignContent::block(block);
  // A single block is wrapped in a library of its own, with no programs and no schedule, and the
  // source names that block by its id.
  EXPECT_EQ(content.library, (Library{{block}, {}, std::nullopt}));
  EXPECT_EQ(content.source, Source::block(block.id));
  EXPECT_FALSE(content.night);
  EXPECT_EQ(SignContent::block(block), content);
  // Sources differ by kind even for the same id, and random sources also by seed, so comparing
  // contents notices either change.
  EXPECT_NE(Source::program(block.id), Source::block(block.id));
  EXPECT_NE(Source::random({"a"}, 5), Source::random({"a"}, 6));

  cal::UserOverride user({{"en"}, "en_US", "UTC"});
  const SignContent samples = SignContent::sample("de", utcDate(2025, 6, 1));
  // The source keeps just the language; the blocks are built for the given moment, so an equal
  // library needs the same date.
  EXPECT_EQ(samples.source, Source::sample("de"));
  EXPECT_EQ(samples.library, Samples::library("de", utcDate(2025, 6, 1)));
}

}  // namespace
}  // namespace marquo
