#pragma once
// The sky scene's colours: the gradient colours that the sky field and the weather layer's
// night tables read, the colours of the sun, glow, moon and clouds, and the star tints. Each
// table is built once, on first use, from the engine's colour parser, and never changes.
#include <array>

#include "engine/effects/vectors.h"

namespace marquo::Effects {

// The sky gradient's colours, RGB 0...1.
struct SkyGradient {
  Double3 dayTop, dayHor;      // the top and horizon of a day sky
  Double3 nightTop, nightHor;  // the same at night
  Double3 duskTop;             // the top of the sky in sunrise and sunset light
};
const SkyGradient& G();

// The colours of the scene's sprites, RGB 0...1.
struct SkyPalette {
  Double3 sunHigh;                   // the sun high in the sky
  Double3 sunDusk;                   // the sun in sunrise and sunset light
  Double3 sunLow;                    // the sun at the horizon
  Double3 glowHigh;                  // the glow high in the sky
  Double3 glowLow;                   // the glow at the horizon
  Double3 cloudDusk;                 // clouds in dusk light (white otherwise)
  Double3 bellyLow;                  // lit undersides of clouds in the lower half of the sky
  Double3 bellyHigh;                 // lit undersides of clouds in the upper half
  Double3 moon;                      // the moon
  std::array<Double3, 3> starTints;  // white, warm and cold stars
};
const SkyPalette& skyPalette();

}  // namespace marquo::Effects
