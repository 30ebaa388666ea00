/*
 * Holds the sky's colour tables, one for the background gradient and one for the sprites. Both are
 * function-local statics, so references to them stay valid between calls and concurrent first
 * calls build each table once.
 */
#include "engine/effects/sky/sky_colors.h"

#include "engine/effects/particles.h"

namespace marquo::Effects {
namespace {

// Scales 0...255 channels to 0...1, so 96 becomes about 0.376.
Double3 bytes(double r, double g, double b) {
  return {r / 255, g / 255, b / 255};
}

}  // namespace

const SkyGradient& G() {
  static const SkyGradient colors{
      .dayTop = bytes(3, 12, 40),
      .dayHor = bytes(14, 42, 96),
      .nightTop = bytes(2, 3, 10),
      .nightHor = bytes(5, 8, 22),
      .duskTop = bytes(24, 14, 52),
  };
  return colors;
}

const SkyPalette& skyPalette() {
  static const SkyPalette colors{
      .sunHigh = rgb("#FFF8E6"),
      .sunDusk = rgb("#FFE6A0"),
      .sunLow = rgb("#FF4A1C"),
      .glowHigh = rgb("#FFD27A"),
      .glowLow = rgb("#FF6A2A"),
      .cloudDusk = rgb("#FFE2CC"),
      .bellyLow = rgb("#FF7A4E"),
      .bellyHigh = rgb("#FF8FB0"),
      .moon = rgb("#FFF1C0"),
      .starTints = {rgb("#FFFFFF"), rgb("#FFE7A3"), rgb("#CFEFFF")},
  };
  return colors;
}

}  // namespace marquo::Effects
