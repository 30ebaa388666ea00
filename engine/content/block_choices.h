#pragma once
// The named choices of a sign: its text motion, its dot twinkle and its effect, each with the
// one table of the texts that stand for it in a sign document. See wire_enum.h for how a text
// outside a table is read and kept.
#include <array>
#include <span>

#include "engine/content/wire_enum.h"

namespace marquo {

// How a sign's text moves (the layout turns it into amplitude and duration). The layout takes
// every motion but "none" and "swing", `Other` too, as a slide; only "slide" itself times a
// playlist slot by scroll passes.
enum class TextMotion { Swing, Slide, None, Other };

inline constexpr std::array<WireText<TextMotion>, 3> TEXT_MOTIONS{{
    {TextMotion::Swing, "swing"},
    {TextMotion::Slide, "slide"},
    {TextMotion::None, "none"},
}};
constexpr std::span<const WireText<TextMotion>> wireTexts(TextMotion) {
  return TEXT_MOTIONS;
}

// How a sign's dots twinkle. `Other` lights the dots as "off" does, but the sign still counts
// as animated: it fades in and is drawn every frame.
enum class Twinkle { Off, Sparkle, Pulse, Other };

inline constexpr std::array<WireText<Twinkle>, 3> TWINKLES{{
    {Twinkle::Off, "off"},
    {Twinkle::Sparkle, "sparkle"},
    {Twinkle::Pulse, "pulse"},
}};
constexpr std::span<const WireText<Twinkle>> wireTexts(Twinkle) {
  return TWINKLES;
}

// The animated effect behind a sign: "none" or a key of the effect catalogue. `Other` draws no
// effect, like "none", but the sign still counts as animated: it fades in and is drawn every
// frame.
enum class EffectKey {
  None,
  Star,
  Heart,
  Rain,
  Snow,
  Fireworks,
  Confetti,
  Stage,
  Eq,
  Aurora,
  Marquee,
  Matrix,
  Sky,
  Other
};

// "none", then the catalogue's keys in catalogue order.
inline constexpr std::array<WireText<EffectKey>, 13> EFFECT_KEYS{{
    {EffectKey::None, "none"},
    {EffectKey::Star, "star"},
    {EffectKey::Heart, "heart"},
    {EffectKey::Rain, "rain"},
    {EffectKey::Snow, "snow"},
    {EffectKey::Fireworks, "fireworks"},
    {EffectKey::Confetti, "confetti"},
    {EffectKey::Stage, "stage"},
    {EffectKey::Eq, "eq"},
    {EffectKey::Aurora, "aurora"},
    {EffectKey::Marquee, "marquee"},
    {EffectKey::Matrix, "matrix"},
    {EffectKey::Sky, "sky"},
}};
constexpr std::span<const WireText<EffectKey>> wireTexts(EffectKey) {
  return EFFECT_KEYS;
}

}  // namespace marquo
