/*
 * Follows a countdown from its parts to a finished strip. The parts tests hand in the phase and
 * day count and compare a compact written form; the word tests cover language fallback, plurals
 * and unit templates. The strip tests go through one helper or call the layout directly, with a
 * UTC calendar, then read keys, sprites and sizes from the result. A strip is laid out for one
 * moment and can then be asked for its key at another, which is how the running digits are
 * checked.
 */
#include "engine/text/countdown_strip.h"

#include <gtest/gtest.h>

#include "engine/text/countdown_parts.h"
#include "tests/engine/text/bundled_resources.h"

namespace marquo {
namespace {

using Layout::PartField;
using Layout::PartText;

// Milliseconds, like the other times here, so the moments below are plain sums and differences.
constexpr double DAY = 86400000;
// Thursday 25 December 2025, 00:00 UTC.
constexpr double CHRISTMAS = 1766620800000.0;

// The default date and time name the same moment as CHRISTMAS when read in UTC. Arrival is off, so
// a test of the arrival look has to switch it on.
Dday countdown(const std::string& form, const std::string& date = "2025-12-25", std::int64_t time = 0) {
  return Dday{.on = true,
              .date = date,
              .time = time,
              .form = form,
              .first = false,
              .color = "#00FF00",
              .arrive = Arrive{.on = false, .text = "", .color = "#FF00FF", .effect = EffectKey::None}};
}

// The day count is given by hand and counts calendar dates, not full days: 26:03:04 before
// Christmas is 21:56:56 on 23 December, two dates away, while the live day field reads 1.
DdayNow stateOf(const std::string& phase, std::int64_t days, double target = CHRISTMAS) {
  DdayNow now;
  now.phase = phase;
  now.days = days;
  now.target = target;
  return now;
}

// The parts written compactly: texts as they are (lifted ones in brackets, words in braces,
// typed in angle brackets), fields as key/k/j.
std::string written(const std::vector<Layout::Part>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (const auto* text = std::get_if<PartText>(&part)) {
      // The flags are tested in this order, so a part with more than one of them is written with
      // the first match's brackets.
      if (text->lift)
        out += "[" + text->text + "]";
      else if (text->word)
        out += "{" + text->text + "}";
      else if (text->typed)
        out += "<" + text->text + ">";
      else
        out += text->text;
    } else {
      // A part that is not text has to be a field, since std::get throws for any other
      // alternative.
      const auto& f = std::get<PartField>(part);
      // The space after each field is why the expected strings of the live forms end in one. A
      // two-digit hour is written as "h/2/0 h/2/1 ", one entry per digit.
      out += f.key + "/" + std::to_string(f.k) + "/" + std::to_string(f.j) + " ";
    }
  }
  return out;
}

TEST(CountdownParts, FormsAndPhases) {
  // The sum is 93784000 ms.
  const double left = DAY + 2 * 3600000 + 3 * 60000 + 4000;  // 1 day 2:03:04
  struct Case {
    Dday dday;
    DdayNow state;
    double at;
    std::string parts;
  } cases[] = {
      {countdown("d"), stateOf("before", 12), CHRISTMAS - 12 * DAY, "D[-]12"},
      {countdown("d"), stateOf("after", 3), CHRISTMAS + 3 * DAY, "D[+]3"},
      {countdown("days"), stateOf("before", 12), CHRISTMAS - 12 * DAY, "{12 days}"},
      {countdown("days"), stateOf("before", 1), CHRISTMAS - DAY, "{1 day}"},
      {countdown("dhms"), stateOf("before", 2), CHRISTMAS - left,
       "d/1/0 {d }h/2/0 h/2/1 [:]m/2/0 m/2/1 [:]s/2/0 s/2/1 "},
      {countdown("hms"), stateOf("before", 5), CHRISTMAS - 100 * 3600000.0,
       "hh/3/0 hh/3/1 hh/3/2 [:]m/2/0 m/2/1 [:]s/2/0 s/2/1 "},
      {countdown("d"), stateOf("day", 0), CHRISTMAS, "D[-]DAY"},
  };
  // In "hms" the hours run on past a day, so 100 hours take three digit entries, hh/3/0 to hh/3/2,
  // while minutes and seconds keep two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parts);
    EXPECT_EQ(written(Layout::parts(c.dday, c.state, c.at, "en", builtResources().strings())), c.parts);
  }

  // Arrival text counts in the "day" phase. Its outer spaces are kept as typed, but a text of
  // nothing except white space gives way to the default D-DAY.
  Dday arriving = countdown("d");
  arriving.arrive.on = true;
  arriving.arrive.text = " Merry Christmas ";
  EXPECT_EQ(written(Layout::parts(arriving, stateOf("day", 0), CHRISTMAS, "en", builtResources().strings())),
            "< Merry Christmas >");
  arriving.arrive.text = " \t";
  EXPECT_EQ(written(Layout::parts(arriving, stateOf("day", 0), CHRISTMAS, "en", builtResources().strings())),
            "D[-]DAY");
}

TEST(CountdownParts, DayWordsByLanguage) {
  const auto en = Layout::words("en", builtResources().strings());
  EXPECT_EQ(en.day(1), "1 day");
  EXPECT_EQ(en.day(12), "12 days");
  // The unit template is cut at its number placeholder into the text before it and the text after
  // it.
  EXPECT_EQ(en.unit, (std::pair<std::string, std::string>{"", "d "}));
  // An unknown region falls back to its language, then to English, with the language's plural.
  EXPECT_EQ(Layout::words("en-GB", builtResources().strings()).day(2), en.day(2));
  EXPECT_EQ(Layout::words("xx-YY", builtResources().strings()).day(7), en.day(7));
  // Plural categories: "one" for 1; for ru and pl "few" and "many"; "other" elsewhere.
  const std::map<std::string, std::map<std::string, std::string>> table{
      {"en", {{"days_one", "{{count}} day"}, {"days_other", "{{count}} days"}}},
      {"ru",
       {{"days_one", "{{count}} one"},
        {"days_few", "{{count}} few"},
        {"days_many", "{{count}} many"},
        {"unit", "{{n}} д. "}}},
      {"pt", {{"days", "{{count}} dias"}, {"unit", "T{{n}}"}}},
  };
  const auto ru = Layout::words("ru-RU", table);
  EXPECT_EQ(ru.day(1), "1 one");
  EXPECT_EQ(ru.day(21), "21 many");
  EXPECT_EQ(ru.day(5), "5 many");
  EXPECT_EQ(ru.day(22), "22 few");
  // 12 ends in 2 like 22 but is a teen, so it takes "many" and not "few".
  EXPECT_EQ(ru.day(12), "12 many");
  EXPECT_EQ(ru.unit, (std::pair<std::string, std::string>{"", " д. "}));
  // This entry has a single "days" template without plural forms, which then serves each count.
  // Its unit "T{{n}}" leaves nothing after the number.
  const auto pt = Layout::words("pt-BR", table);
  EXPECT_EQ(pt.day(1), "1 dias");
  EXPECT_EQ(pt.day(3), "3 dias");
  EXPECT_EQ(pt.unit, (std::pair<std::string, std::string>{"T", ""}));
  EXPECT_EQ(Layout::words("pl", table).day(3), "3 days");  // no "pl" entry: English templates
  // Zero still needs one digit, so a field never shrinks to no width.
  EXPECT_EQ(Layout::decimalCount(0), 1);
  EXPECT_EQ(Layout::decimalCount(100), 3);
}

Look stripLook(const Dday& dday, std::optional<std::string> digit = std::nullopt) {
  Look look;
  look.block.dday = dday;
  look.block.digit = std::move(digit);
  look.W = 1920;
  look.H = 1080;
  return look;
}

// The pitch is fixed at 10. UTC matters: in another zone midnight of the countdown's date would be
// a different moment from CHRISTMAS, and the expected digits would shift.
Laid layOut(const Look& look, double now) {
  return Layout::strip(builtResources(), look, 10, now, cal::Calendar("UTC"));
}

TEST(CountdownStrip, LiveFieldsFollowTheTimeLeft) {
  const Dday dday = countdown("dhms");
  const double left = DAY + 2 * 3600000 + 3 * 60000 + 4000;
  const Laid laid = layOut(stripLook(dday), CHRISTMAS - left);
  EXPECT_EQ(laid.key(CHRISTMAS - left), "1\u00B702\u00B703\u00B704");
  // The same layout is asked again one second later, so the seconds go from 04 to 03 without a new
  // layout.
  EXPECT_EQ(laid.key(CHRISTMAS - left + 1000), "1\u00B702\u00B703\u00B703");
  const auto sprites = laid.sprites(CHRISTMAS - left);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].key.substr(0, 3), "dd|");
  const std::string live = "|1\u00B702\u00B703\u00B704";
  // The sprite key ends in the current digits, so it changes when they do. Its middle holds the
  // colour and the form with zeros for digits, which stay the same as time passes.
  EXPECT_EQ(sprites[0].key.substr(sprites[0].key.size() - live.size()), live);
  EXPECT_NE(sprites[0].key.find("|#00FF00|0d 00:00:00|"), std::string::npos);
  EXPECT_EQ(sprites[0].sigma, -1);
  EXPECT_FALSE(laid.cx.has_value());
  EXPECT_EQ(laid.top, 0);
  EXPECT_GT(laid.w, 0);
  // The strip may fill the view's width less one pitch.
  EXPECT_LE(laid.w, 1920 - 10);
  EXPECT_DOUBLE_EQ(sprites[0].box.width, laid.w);
}

// In these keys each fixed text piece adds one middle dot and the live digits stand as they are.
// "D", the sign and the number make three dots, a day phrase makes one, and 100:01:01 has a dot
// for each colon. After the date the time counts up, so two days and five seconds read 48, 00, 05.
TEST(CountdownStrip, KeysOfEachFormBeforeAndAfter) {
  struct Case {
    std::string form;
    double now;
    std::string key;
  } cases[] = {
      {"d", CHRISTMAS - 12 * DAY, "\u00B7\u00B7\u00B7"},
      {"d", CHRISTMAS + 3 * DAY, "\u00B7\u00B7\u00B7"},
      {"days", CHRISTMAS - 12 * DAY, "\u00B7"},
      {"hms", CHRISTMAS - 100 * 3600000.0 - 61000, "100\u00B701\u00B701"},
      {"hms", CHRISTMAS + 2 * DAY + 5000, "48\u00B700\u00B705"},
      {"dhms", CHRISTMAS - 10 * DAY - 3600000, "10\u00B701\u00B700\u00B700"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const Laid laid = layOut(stripLook(countdown(c.form)), c.now);
    EXPECT_EQ(laid.key(c.now), c.key);
    ASSERT_EQ(laid.sprites(c.now).size(), 1u);
  }
}

// The arrival colour follows the switch and not the text: blank text with arrival on shows D-DAY
// in the arrival colour, and with arrival off the countdown's own colour returns.
TEST(CountdownStrip, ArrivalLooks) {
  Dday dday = countdown("d");
  dday.arrive = Arrive{.on = true, .text = "Hooray", .color = "#FF00FF", .effect = EffectKey::None};
  // Reading the sprite at CHRISTMAS is fine although the layout is for a second later, because
  // these texts have no live digits.
  auto key = [](const Laid& laid) { return laid.sprites(CHRISTMAS)[0].key; };
  EXPECT_NE(key(layOut(stripLook(dday), CHRISTMAS + 1000)).find("|#FF00FF|Hooray|"), std::string::npos);
  dday.arrive.text = "  ";
  EXPECT_NE(key(layOut(stripLook(dday), CHRISTMAS + 1000)).find("|#FF00FF|D\u2212DAY|"), std::string::npos);
  dday.arrive.on = false;
  EXPECT_NE(key(layOut(stripLook(dday), CHRISTMAS + 1000)).find("|#00FF00|D\u2212DAY|"), std::string::npos);
}

TEST(CountdownStrip, TypedArrivalTextAndTheRaisedDashAreDrawnApart) {
  // "D-DAY" typed as the arrival text against the default one, whose dash is a piece of its
  // own raised by the face's minus (0.101 of the size in Outfit, which has no dash character
  // of its own). On a low view both take the size the height allows.
  Dday typed = countdown("d");
  typed.arrive = Arrive{.on = true, .text = "D-DAY", .color = "#FF00FF", .effect = EffectKey::None};
  // The copy keeps the arrival colour, so the two strips differ in their text alone.
  Dday plain = typed;
  plain.arrive.text = "";
  const auto strip = [](const Dday& dday, std::optional<std::string> digit) {
    Look look = stripLook(dday, std::move(digit));
    look.block.font = "outfit";
    look.H = 200;
    return layOut(look, CHRISTMAS + 1000);
  };
  // The height leaves 180 - 20 = 160, and 0.85 × 160 / 0.712 gives a size of about 191.
  const double size = 0.85 * (0.9 * 200 - 2 * 10) / (2 * 0.356);
  const Laid asTyped = strip(typed, std::nullopt);
  const Laid asDefault = strip(plain, std::nullopt);
  const TextSprite typedSprite = asTyped.sprites(CHRISTMAS + 1000)[0];
  const TextSprite defaultSprite = asDefault.sprites(CHRISTMAS + 1000)[0];
  EXPECT_NEAR(asTyped.drawn, size, 1e-9);
  EXPECT_NEAR(asDefault.drawn, size, 1e-9);
  EXPECT_EQ(typedSprite.box.y, 0);
  // A negative y means raised: 0.9 × 0.101 × 191 puts the box about 17.4 above the typed one.
  EXPECT_NEAR(defaultSprite.box.y, -0.9 * 0.101 * size, 1e-9);
  EXPECT_NE(typedSprite.key, defaultSprite.key);
  // The typed text is drawn in the sign's text face also when the countdown has a digit face.
  const Laid typedOverDigits = strip(typed, "saira");
  EXPECT_DOUBLE_EQ(typedOverDigits.drawn, asTyped.drawn);
  EXPECT_DOUBLE_EQ(typedOverDigits.w, asTyped.w);
  // The key still differs with a digit face set, though size and width are equal.
  EXPECT_NE(typedOverDigits.sprites(CHRISTMAS + 1000)[0].key, typedSprite.key);
}

TEST(CountdownStrip, HeightTakesNinetyPercentOfTheViewLessTwoPitches) {
  // Form "d" in Jost, whose Latin ink is 0.35 of the size: the strip's visual height is twice
  // that, at most 0.9 H - 2 pitches, times the size step (0.85 for a block size of 0.6, 1.25
  // for 1.0 and above).
  struct Case {
    // A height of 200 with pitch 10 leaves 160, so the size is 0.85 × 160 / 0.7, about 194.3.
    // Doubling both height and pitch doubles it, and the largest step gives about 285.7.
    double H, pitch, blockSize, size;
  } cases[] = {
      {200, 10, 0.6, 0.85 * 160 / 0.7},
      {400, 20, 0.6, 0.85 * 320 / 0.7},
      {200, 10, 1.0, 1.25 * 160 / 0.7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "H " << c.H << " pitch " << c.pitch << " size " << c.blockSize);
    Look look = stripLook(countdown("d"));
    look.H = c.H;
    look.block.size = c.blockSize;
    const Laid laid =
        Layout::strip(builtResources(), look, c.pitch, CHRISTMAS - 12 * DAY, cal::Calendar("UTC"));
    EXPECT_NEAR(laid.drawn, c.size, 1e-9);
    EXPECT_LT(laid.w, 1920 - c.pitch);  // the width is not what limits it
  }
}

TEST(CountdownStrip, DigitFacesSplitDayWordsAndNameTheirPens) {
  const Dday days = countdown("days");
  const Laid text = layOut(stripLook(days), CHRISTMAS - 12 * DAY);
  EXPECT_EQ(text.key(0), "\u00B7");
  // With a digit face the number and its word are separate pieces, so the key gains a second dot.
  const Laid digits = layOut(stripLook(days, "saira"), CHRISTMAS - 12 * DAY);
  EXPECT_EQ(digits.key(0), "\u00B7\u00B7");
  // Faces that measure alike never share a sprite key.
  const Dday d = countdown("d");
  const auto classic = layOut(stripLook(d, "dseg7c"), CHRISTMAS - 3 * DAY).sprites(0)[0].key;
  const auto modern = layOut(stripLook(d, "dseg7m"), CHRISTMAS - 3 * DAY).sprites(0)[0].key;
  EXPECT_NE(classic, modern);
}

TEST(CountdownStrip, EmptyWithoutCountdownOrRoom) {
  Look none;
  none.W = 1920;
  none.H = 1080;
  EXPECT_EQ(layOut(none, CHRISTMAS).key(0), "");
  Look tiny = stripLook(countdown("d"));
  // A width of 5 less the pitch of 10 is negative, so nothing can be drawn and the layout comes
  // back with size 0 and no sprites.
  tiny.W = 5;
  const Laid laid = layOut(tiny, CHRISTMAS);
  EXPECT_EQ(laid.drawn, 0);
  EXPECT_TRUE(laid.sprites(0).empty());
  // The strip is not shrunk by the clock scale.
  Look scaled = stripLook(countdown("d"));
  scaled.clockScale = 0.5;
  EXPECT_EQ(layOut(scaled, CHRISTMAS - DAY).drawn, layOut(stripLook(countdown("d")), CHRISTMAS - DAY).drawn);
}

}  // namespace
}  // namespace marquo
