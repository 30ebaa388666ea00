#pragma once
// The screen saver's own look: what an unlinked screen saver shows and what the options
// window edits. Stored as JSON under the defaults key "look": every key lenient (missing or
// null keeps the default), a value of the wrong type fails the whole look, and encoding
// writes all eleven keys in field order.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/content/block_choices.h"
#include "engine/content/wire_enum.h"
#include "platform/json/json.h"

namespace marquo {

// The saver's own text motion, which the saver's sign turns into a block's motion. `Other`
// stands still, as "still" does.
enum class LookMotion { Still, Swing, Flow, Other };

inline constexpr std::array<WireText<LookMotion>, 3> LOOK_MOTIONS{{
    {LookMotion::Still, "still"},
    {LookMotion::Swing, "swing"},
    {LookMotion::Flow, "flow"},
}};
constexpr std::span<const WireText<LookMotion>> wireTexts(LookMotion) {
  return LOOK_MOTIONS;
}

struct SaverLook {
  // The longest own text, in Unicode scalar values.
  static constexpr std::size_t TEXT_MAX = 40;

  std::string line = "date";  // under the clock: "date", or "dday" for the day count
  std::string dday;           // countdown date "year-month-day"; empty when none
  WireEnum<EffectKey> effect = EffectKey::Sky;
  std::string color = "#FFFFFF";
  bool music = false;
  bool weatherSound = false;
  double volume = 0.5;  // 0 to 1
  bool realWeather = true;
  WireEnum<LookMotion> motion = LookMotion::Still;
  std::string show = "clock";  // "clock", or "text" for the own text
  std::string text;            // the own text; not shortened when decoded

  // The text shortened to TEXT_MAX scalar values by dropping whole user-perceived characters
  // from its end, so a flag or an accented letter goes as one.
  static std::string clip(std::string_view text);

  // The own text to show, trimmed of white space and line breaks; absent unless `show` is
  // "text" and the trimmed text is not empty.
  std::optional<std::string> words() const;

  bool operator==(const SaverLook&) const = default;
};

bool fromJson(const json::Value& value, SaverLook& out);
json::Value toJson(const SaverLook& look);

}  // namespace marquo
