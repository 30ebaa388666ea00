#pragma once
// What to draw with: a text face by key, or a digit face by key with the thin or bold font,
// the sign's text face (for Hangul) and its language (for letters the digit font lacks).
// Layouts hand pens around; `face` turns one into a `Face` of font keys and metrics.
#include <compare>
#include <string>
#include <string_view>

#include "engine/text/faces.h"

namespace marquo {

class Pen {
 public:
  enum class Kind { Text, Digit };
  // Which of a digit face's two fonts a digit pen draws with.
  enum class Weight { Bold, Thin };

  static Pen text(std::string key);
  static Pen digit(std::string key, Weight weight, std::string text, std::string lang);

  Kind kind() const { return mKind; }
  const std::string& key() const { return mKey; }
  bool thin() const { return mThin; }
  const std::string& textKey() const { return mText; }
  const std::string& lang() const { return mLang; }

  // The pen's face. A text pen reads FACES (unknown keys: "jost"); a digit pen builds its face
  // once per distinct pen from DIGITS (unknown keys: "saira") and keeps it for the process.
  // Any thread may call.
  Face face() const;
  // The size factor for a line of `text`: scaleHangul when it holds Hangul, else scaleLatin
  // when it holds an ASCII letter or digit, else 1.
  double scale(std::string_view text) const;

  auto operator<=>(const Pen&) const = default;
  bool operator==(const Pen&) const = default;

 private:
  Kind mKind = Kind::Text;
  std::string mKey;
  bool mThin = false;
  std::string mText;
  std::string mLang;
};

}  // namespace marquo
