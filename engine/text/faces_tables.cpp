// The face tables. The digit faces "teko", "orbitron", "spacemono" and "rajdhani" use the
// bold and thin fonts of their own families (the thin fonts are those families' lighter cuts).
#include "engine/text/faces.h"

namespace marquo {

namespace {

// Both strings are copied into the face table when FACES() first runs, so that call must come
// after this file's statics are built.
const std::string MINUS_SIGN = "\u2212";
const std::string EN_DASH = "\u2013";

// Fills a Face from positional values and leaves alt, digit and one at their defaults. The numbers
// are adjacent doubles, so two swapped arguments still compile. Without a dash argument dashChar
// stays absent, and the countdown strip then draws "-".
Face text(std::string latin, std::string hangul, double scaleLatin, double scaleHangul, double mix,
          std::optional<double> gap, double inkLatin, double inkHangul, double colon, double minus,
          double plus, std::optional<std::string> dash = std::nullopt) {
  Face f;
  f.latin = std::move(latin);
  f.hangul = std::move(hangul);
  f.scaleLatin = scaleLatin;
  f.scaleHangul = scaleHangul;
  f.mix = mix;
  f.gap = gap;
  f.inkLatin = inkLatin;
  f.inkHangul = inkHangul;
  f.colon = colon;
  f.minus = minus;
  f.plus = plus;
  f.dashChar = std::move(dash);
  return f;
}

using Langs = std::optional<std::vector<std::string>>;

DigitFace digits(std::string bold, std::string thin, double ink, double colon, double minus, double plus,
                 Langs lacks, std::vector<std::string> near,
                 std::optional<DigitFace::One> one = std::nullopt) {
  // Aggregate initialisation: the order here must match the member order of DigitFace.
  return {std::move(bold), std::move(thin), ink, colon, minus, plus, std::move(lacks), std::move(near), one};
}

}  // namespace

bool AltChars::holds(char32_t c) const {
  // Case matters here: "a" is held but "A" is not.
  if (kind == Kind::PlusAndAmPm) return c == U'+' || c == U'a' || c == U'm' || c == U'p';
  // The range from 0xC0 is taken whole, so the signs U+00D7 and U+00F7 inside it count as letters
  // too.
  bool letter = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0x24F) ||
                (c >= 0x400 && c <= 0x4FF) || (c >= 0x1E00 && c <= 0x1EFF);
  if (kind == Kind::LettersSpaceAndStop) return letter || c == U' ' || c == U'.';
  return letter;
}

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. A positive lift raises a character and a negative one lowers it: in the countdown
// strip, a colon of 0.08 at size 100 raises ":" by 0.08 * 0.9 * 100 = 7.2 points.
const std::map<std::string, Face, std::less<>>& FACES() {
  // An empty gap means absent, not 0. The rows that share "Gmarket" repeat its Hangul scale 1 and
  // ink 0.325, so a change to one belongs in the others.
  static const std::map<std::string, Face, std::less<>> table{
      {"jost", text("Jost", "Gmarket", 1, 1, 0.929, {}, 0.35, 0.325, 0.08, 0.113, 0.072, MINUS_SIGN)},
      {"outfit", text("Outfit", "Gmarket", 0.983, 1, 0.913, {}, 0.356, 0.325, 0.116, 0.101, 0.021)},
      {"futura", text("Futura", "Gmarket", 1, 1, 0.862, {}, 0.377, 0.325, 0.113, 0.001, 0.001, MINUS_SIGN)},
      {"gothic", text("Pretendard", "Pretendard", 0.99, 0.948, 1, {}, 0.354, 0.356, 0.091, 0.071, 0.067)},
      {"square", text("SquareNeo", "SquareNeo", 0.852, 0.909, 1, {}, 0.305, 0.306, 0.001, -0.001, -0.001)},
      {"sign", text("Dohyeon", "Dohyeon", 0.823, 0.903, 1, 1.108, 0.275, 0.298, 0.065, -0.026, -0.025)},
      {"round", text("Fredoka", "Ssurround", 1.001, 0.995, 0.81, {}, 0.342, 0.277, 0.105, 0.083, 0.085)},
      {"pixel", text("Galmuri", "Galmuri", 0.763, 0.931, 1, {}, 0.458, 0.458, 0.042, 0.042, 0.042)},
      {"heavy", text("Paperlogy", "Paperlogy", 0.9, 1.001, 1, 0.999, 0.389, 0.389, -0.001, -0.001, -0.001)},
      {"narrow", text("Anton", "Gmarket", 0.815, 1, 0.756, {}, 0.43, 0.325, 0.061, 0.125, 0.125)},
      {"myeongjo", text("NanumMyeongjo", "NanumMyeongjo", 1, 1, 1, {}, 0.367, 0.359, 0, -0.009, -0.005)},
      {"brush",
       text("NanumBrush", "NanumBrush", 1.458, 1.547, 1, {}, 0.366, 0.343, 0.004, 0.067, -0.018, EN_DASH)},
      {"script",
       text("Pacifico", "Gmarket", 0.792, 1, 0.772, {}, 0.421, 0.325, 0.059, 0.002, 0.002, MINUS_SIGN)},
  };
  return table;
}

// Each key in a near list is itself a key of this table. "oswald" and "exo2" lack no language and
// borrow from nobody, so following the lists ends there.
const std::map<std::string, DigitFace, std::less<>>& DIGITS() {
  using V = std::vector<std::string>;
  // For lacks, V{} is a present, empty list (no language is lacking), while std::nullopt says the
  // thin font draws no letters; a bare {} would mean the latter.
  static const std::map<std::string, DigitFace, std::less<>> table{
      {"dseg7c", digits("DsegCB", "DsegCL", 0.5, 0.013, 0, 0.132, std::nullopt, {"saira", "exo2"},
                        DigitFace::One{0.494, 0.525})},
      {"dseg7m", digits("DsegMB", "DsegML", 0.5, 0.013, 0, 0.132, std::nullopt, {"saira", "exo2"},
                        DigitFace::One{0.494, 0.525})},
      {"saira", digits("SairaB", "SairaL", 0.344, 0.089, 0.059, 0.091, V{"ru"}, {"oswald"})},
      {"barlow", digits("BarlowB", "BarlowL", 0.35, 0.1, 0.06, 0.042, V{"ru"}, {"oswald"})},
      {"oswald", digits("OswaldB", "OswaldL", 0.404, 0.093, 0.109, -0.009, V{}, {})},
      {"teko", digits("TekoB", "TekoL", 0.318, 0.07, 0.019, 0.001, V{"ru", "vi"}, {"oswald"})},
      {"orbitron",
       digits("OrbitronB", "OrbitronL", 0.36, 0.07, 0.065, 0.066, V{"da", "nb", "pl", "ru", "vi"}, {"exo2"})},
      {"spacemono", digits("SpaceMonoB", "SpaceMonoL", 0.35, 0.102, 0.075, 0, V{"ru"}, {"exo2"})},
      {"exo2", digits("Exo2B", "Exo2L", 0.345, 0.116, 0.089, 0.043, V{}, {})},
      {"rajdhani", digits("RajdhaniB", "RajdhaniL", 0.322, 0.067, 0.003, 0.001, V{"ru", "vi"}, {"oswald"})},
  };
  return table;
}

// The order matters: the countdown strip shapes these in sequence and then uses a digit's value as
// the index, with entry 0 supplying the base line and height.
const std::vector<std::string>& DIGIT_CHARS() {
  static const std::vector<std::string> table{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  return table;
}

}  // namespace marquo
