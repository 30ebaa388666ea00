#pragma once
// The lettering of a sign: text faces (a sign's `font` key, such as "jost") and digit faces
// (its `digit` key, such as "dseg7c"), as fixed tables of font keys and metrics. Sizes and
// lifts are fractions of the font size; font keys are those of FontFiles.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace marquo {

// Which characters an alternate font draws: a test on one Unicode scalar value.
struct AltChars {
  enum class Kind {
    Letters,              // A–Z, a–z, U+00C0–U+024F, U+0400–U+04FF, U+1E00–U+1EFF
    LettersSpaceAndStop,  // the letters, the space and the full stop
    PlusAndAmPm,          // "+", "a", "m", "p"
  };
  Kind kind = Kind::Letters;

  bool holds(char32_t scalar) const;
  bool operator==(const AltChars&) const = default;
};

struct AltFont {
  std::string family;  // font key
  double scale = 1;    // size factor
  AltChars chars;
  bool operator==(const AltFont&) const = default;
};

struct Face {
  std::string latin;
  std::string hangul;
  double scaleLatin = 1;
  double scaleHangul = 1;
  double mix = 1;
  std::optional<double> gap;
  double inkLatin = 0;
  double inkHangul = 0;
  double colon = 0;
  double minus = 0;
  double plus = 0;
  std::optional<std::string> dashChar;
  std::optional<AltFont> alt;
  bool digit = false;
  std::optional<double> one;
  bool operator==(const Face&) const = default;
};

struct DigitFace {
  std::string bold;
  std::string thin;
  double ink = 0;
  double colon = 0;
  double minus = 0;
  double plus = 0;
  // Languages whose letters the thin font cannot draw; absent: it draws no letters at all.
  std::optional<std::vector<std::string>> lacks;
  std::vector<std::string> near;  // digit-face keys to borrow letters from, best first
  struct One {
    double bold = 0;
    double thin = 0;
    bool operator==(const One&) const = default;
  };
  std::optional<One> one;
  bool operator==(const DigitFace&) const = default;
};

// The 13 text faces by face key.
const std::map<std::string, Face, std::less<>>& FACES();
// The 10 digit faces by digit-face key.
const std::map<std::string, DigitFace, std::less<>>& DIGITS();
// "0" to "9".
const std::vector<std::string>& DIGIT_CHARS();

}  // namespace marquo
