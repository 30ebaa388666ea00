/*
 * Builds the starting library in one language and the single block for a screen saver's look.
 * library picks its words with wordsFor, makes each block through sampleBlock, adjusts the clock
 * and countdown blocks afterwards, and then makes programs that refer to the blocks by number
 * through builtInId. Those numbers are the only link between slots and blocks, so the two must be
 * changed together. saver fills its block directly and shares no state with library beyond the id
 * scheme.
 */
#include "engine/content/samples.h"

#include <cstdio>

#include "platform/cal/calendar.h"
#include "platform/cal/user_settings.h"
#include "platform/unicode/text.h"

namespace marquo::Samples {
namespace {

// The parts of a block in which the samples differ. The calls below fill it by position, so a new
// field belongs at the end, or every call must change.
struct Look {
  std::vector<Segment> segments;
  bool spacing = false;
  // The calls pass {} to leave this absent, which is not the same as a gap of zero.
  std::optional<std::int64_t> gap;
  std::string font;
  double size = 0.5;
  Twinkle twinkle = Twinkle::Off;
  TextMotion motion = TextMotion::Slide;
  EffectKey effect = EffectKey::None;
};

Block sampleBlock(unsigned n, Look look) {
  Block block;
  block.id = builtInId(n);
  block.segments = std::move(look.segments);
  block.spacing = look.spacing;
  block.gap = look.gap;
  block.font = std::move(look.font);
  block.size = look.size;
  block.twinkle = look.twinkle;
  block.motion = look.motion;
  block.effect = look.effect;
  // Every sample starts with its clock off; the clock sample replaces this whole value afterwards.
  block.clock = ClockSpec{false, "#FFFFFF", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  return block;
}

// The reference points into the static table of words, so it outlives the call.
const W& wordsFor(const std::string& lang) {
  const auto& table = words();
  // "ko-KR" is cut to "ko" and found; "KO" is not in the table and gets English.
  const auto found = table.find(std::string(unicode::graphemePrefix(lang, 2)));
  return found == table.end() ? table.at("en") : found->second;
}

}  // namespace

std::string builtInId(unsigned n) {
  char digits[16];
  // Twelve digits and the terminator need 13 of the 16 characters. Number 11 gives "00000000000b"
  // and 257 gives "000000000101".
  std::snprintf(digits, sizeof digits, "%012x", n);
  return std::string("c1ea0000-5eed-4000-8000-") + digits;
}

Library library(const std::string& lang, double today) {
  const W& w = wordsFor(lang);
  // Affects only the font of the coffee sign; the Spanish words themselves come from wordsFor.
  const bool spanish = lang.starts_with("es");
  // The Gregorian year, whatever calendar the user has chosen: the countdown's date is a
  // Gregorian date text.
  const std::int64_t year = cal::Calendar(cal::user().zone).parts(today).year;

  std::vector<Block> blocks;
  // A short opening word stands still and a longer one slides: "OPEN" has 4 characters, "ABIERTO"
  // 7. Graphemes are counted, not bytes, so the Ö of "GEÖFFNET" counts once.
  blocks.push_back(sampleBlock(1, {{Segment(w.open, "#4DFF7A")},
                                   false,
                                   {},
                                   "narrow",
                                   0.5,
                                   Twinkle::Off,
                                   unicode::graphemeCount(w.open) < 5 ? TextMotion::None : TextMotion::Slide,
                                   EffectKey::Marquee}));
  blocks.push_back(sampleBlock(2, {{Segment(w.closed, "#FF4438")},
                                   false,
                                   {},
                                   "outfit",
                                   0.5,
                                   Twinkle::Pulse,
                                   TextMotion::Slide,
                                   EffectKey::None}));
  blocks.push_back(sampleBlock(3, {{Segment(w.welcome, "#FFD60A")},
                                   false,
                                   {},
                                   "sign",
                                   0.6,
                                   Twinkle::Sparkle,
                                   TextMotion::Slide,
                                   EffectKey::Star}));
  blocks.push_back(sampleBlock(4, {{Segment(w.away, "#8FD3FF")},
                                   false,
                                   {},
                                   "gothic",
                                   0.5,
                                   Twinkle::Off,
                                   TextMotion::Slide,
                                   EffectKey::Aurora}));
  blocks.push_back(sampleBlock(5, {{Segment(w.coffee[0], "#FFF1D0"), Segment(w.coffee[1], "#FF9234")},
                                   true,
                                   1,
                                   spanish ? "round" : "pixel",
                                   0.6,
                                   Twinkle::Off,
                                   TextMotion::Slide,
                                   EffectKey::Rain}));
  blocks.push_back(sampleBlock(6, {{Segment(w.menu[0], "#FFD60A"), Segment(w.menu[1], "#FFFFFF")},
                                   true,
                                   {},
                                   "square",
                                   0.5,
                                   Twinkle::Off,
                                   TextMotion::Slide,
                                   EffectKey::None}));
  blocks.push_back(sampleBlock(7, {{Segment(w.sale[0], "#FF4FE0"), Segment(w.sale[1], "#FFD60A")},
                                   true,
                                   1,
                                   "heavy",
                                   0.7,
                                   Twinkle::Off,
                                   TextMotion::Slide,
                                   EffectKey::Fireworks}));
  blocks.push_back(sampleBlock(8, {{Segment(w.quiet, "#B9A7FF")},
                                   false,
                                   {},
                                   "myeongjo",
                                   0.5,
                                   Twinkle::Off,
                                   TextMotion::Slide,
                                   EffectKey::Snow}));
  blocks.push_back(sampleBlock(9, {{Segment(w.happy[0], "#FF5FA2"), Segment(w.happy[1], "#FFD60A")},
                                   true,
                                   1,
                                   "round",
                                   0.6,
                                   Twinkle::Off,
                                   TextMotion::Slide,
                                   EffectKey::Confetti}));
  blocks.push_back(sampleBlock(10, {{Segment(w.cheers[0], "#FFD60A"), Segment(w.cheers[1], "#FF9234")},
                                    false,
                                    {},
                                    "brush",
                                    0.7,
                                    Twinkle::Sparkle,
                                    TextMotion::Slide,
                                    EffectKey::Eq}));
  // Made as a variable because its clock and digit settings have no place in Look.
  Block clock = sampleBlock(11, {{Segment(w.open, "#FFFFFF")},
                                 false,
                                 {},
                                 "outfit",
                                 0.5,
                                 Twinkle::Off,
                                 TextMotion::None,
                                 EffectKey::Sky});
  // With the clock on, a slot of this block lasts its set seconds and not a number of text passes.
  clock.clock = ClockSpec{true, "#FFFFFF", "both", true, std::nullopt, std::nullopt};
  clock.digit = "exo2";
  blocks.push_back(std::move(clock));
  Block countdown = sampleBlock(12, {{Segment(w.countdown, "#6F8CFF")},
                                     false,
                                     {},
                                     "outfit",
                                     0.6,
                                     Twinkle::Off,
                                     TextMotion::None,
                                     EffectKey::Snow});
  countdown.digit = "exo2";
  // The date lies after today: any day of 2025 gives "2026-01-01", and a library made on 1 January
  // already counts to the next year's. On the day itself Player::pick swaps the block's snow for
  // the fireworks given here.
  countdown.dday = Dday{true,
                        std::to_string(year + 1) + "-01-01",
                        0,
                        "d",
                        false,
                        "#6F8CFF",
                        Arrive{true, w.newYear, "#FFD60A", EffectKey::Fireworks}};
  blocks.push_back(std::move(countdown));

  // Each slot holds a block id, seconds and passes. The seconds count for the clock, block 11; the
  // other blocks used here slide, so Player times them by passes, two for block 9. A slot whose
  // block is not in the library is dropped when the sequence is built, so these numbers must match
  // the blocks above. Program numbers start at 257, clear of the block numbers.
  std::vector<Program> programs{
      Program{builtInId(257),
              w.shop,
              {Slot{builtInId(3), 10, 1}, Slot{builtInId(6), 10, 1}, Slot{builtInId(5), 10, 1}},
              std::nullopt},
      Program{builtInId(258), w.party, {Slot{builtInId(9), 10, 2}, Slot{builtInId(10), 8, 1}}, std::nullopt},
      Program{builtInId(259), w.rest, {Slot{builtInId(4), 10, 1}, Slot{builtInId(11), 15, 1}}, std::nullopt},
  };
  // Without a schedule, a scheduled source shows its own play.
  return Library{std::move(blocks), std::move(programs), std::nullopt};
}

Block saver(const SaverLook& look) {
  // Whether there are words decides the rest: with them the block shows text, without them its
  // clock is switched on.
  const std::optional<std::string> words = look.words();
  Block block;
  block.id = saverId();
  // The segment is filled even when the clock is on, so the block never lacks text.
  block.segments = {Segment(words.value_or("Marquo!"), look.color)};
  block.spacing = false;
  block.gap.reset();
  block.font = "outfit";
  block.size = 0.5;
  block.twinkle = Twinkle::Sparkle;
  if (look.motion == LookMotion::Swing) {
    block.motion = TextMotion::Swing;
  } else if (look.motion == LookMotion::Flow) {
    // Flow slides only real words; with the clock showing, the block stands still. Swing above
    // applies in both cases.
    block.motion = words ? TextMotion::Slide : TextMotion::None;
  } else {
    block.motion = TextMotion::None;
  }
  block.effect = look.effect;
  std::optional<std::string> countdownDate;
  // The date is passed on only when the look's line asks for it and it is not empty. Its form is
  // not checked here.
  if (look.line == "dday" && !look.dday.empty()) countdownDate = look.dday;
  block.clock = ClockSpec{!words.has_value(), look.color, "both", true, std::nullopt, countdownDate};
  // The countdown date travels in the clock settings, not here, so Player applies no arrival
  // effect to this block.
  block.dday.reset();
  block.digit = "saira";
  return block;
}

const std::string& saverId() {
  // Number 11 has to stay in step with the clock sample in library, whose id this shares.
  static const std::string id = builtInId(11);
  return id;
}

}  // namespace marquo::Samples
