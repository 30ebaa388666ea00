#pragma once
// The records the frame passes hand to the shaders, byte for byte as the shader source reads
// them: little-endian 32-bit floats in std140 order (every four-float group on a 16-byte
// boundary). `FrameU` goes to every pass, `QuadU` to each text quad, `SpriteU` to the effect's
// field and sprite passes, and `InstU` is one effect instance in the instance buffer.
#include <array>
#include <cstddef>

#include "engine/effects/vectors.h"

namespace marquo {

// The frame block: 172 bytes of fields padded to 176. The defaults are every frame's starting
// values except `size`, `unlit`, `night`, `sparkleMean` and `fine`, which the renderer fills.
struct FrameU {
  std::array<float, 4> size{0, 0, 0, 0};  // full width, height, then half of each (pixels)
  std::array<float, 2> orbit{0, 0};       // orbit offset, pixels
  float pitch = 1;                        // LED dot pitch, pixels
  float unlit = 0;                        // brightness of unlit dots
  float t = 0;                            // engine seconds
  float motion = 0;                       // text motion offset, pixels (negated when mirrored)
  float sparkle = 0;                      // 1 when the twinkle is "sparkle"
  float pulse = 1;                        // pulse brightness when the twinkle is "pulse"
  float tuneA = 1.65f;
  float tuneB = 0.6f;
  float night = 1;  // night dimming, 1 = none
  float front = 0;  // 1 when the effect is drawn in front of the text
  float fx = 0;     // 1 when an effect is drawn
  float tuneC = 0.18f;
  float tuneD = 8;
  float sparkleMean = 0;
  float fine = 0;  // 0.4 × pixels per point
  float tuneE = 1;
  float snow = 0;                                   // snow cap on the text
  float shift = 0;                                  // how far the text layer is read moved along x, pixels
  std::array<float, 4> light{0, 0, 1, 0};           // sky light x, y, radius (pixels), strength
  std::array<float, 4> lightColor{0, 0, 0, 0};      // its colour, RGBA
  std::array<float, 4> grid{0, 0, 1, 1};            // first column, first row, columns, rows
  std::array<float, 4> bloomBox{0, 0, 1e9f, 1e9f};  // text glow region, pixels
  float tuneF = 0.6041471f;
  float band = 1e9f;  // figure band y, pixels; 1e9 without one
  float tuneG = 0;    // 4.3 when an effect is drawn
  float layer = 0;    // the text layer's left edge, pixels (0 or less)
};
static_assert(sizeof(FrameU) == 176);
static_assert(offsetof(FrameU, orbit) == 16 && offsetof(FrameU, pitch) == 24 &&
              offsetof(FrameU, tuneA) == 48 && offsetof(FrameU, night) == 56 &&
              offsetof(FrameU, sparkleMean) == 76 && offsetof(FrameU, snow) == 88 &&
              offsetof(FrameU, light) == 96 && offsetof(FrameU, grid) == 128 &&
              offsetof(FrameU, bloomBox) == 144 && offsetof(FrameU, tuneF) == 160 &&
              offsetof(FrameU, band) == 164 && offsetof(FrameU, tuneG) == 168);

// One text quad, 48 bytes.
struct QuadU {
  std::array<float, 4> dst{0, 0, 0, 0};  // x, y, width, height in target pixels, y down
  std::array<float, 4> src{0, 0, 1, 1};  // left, top, width, height as fractions of the tile
  float opacity = 1;
  float flip = 0;  // 1 when the tile's image is mirrored
  std::array<float, 2> pad{0, 0};

  bool operator==(const QuadU&) const = default;
};
static_assert(sizeof(QuadU) == 48 && offsetof(QuadU, opacity) == 32);

// The effect sprite block, 40 bytes.
struct SpriteU {
  std::array<float, 2> unit{0, 0};   // the effect unit in points, pixels per point
  float flip = 0;                    // 1 when the look is mirrored
  float width = 0;                   // view width, points
  std::array<float, 2> orbit{0, 0};  // orbit offset, points
  float frontScale = 1;              // 0.78 for an effect drawn in front of the text
  float margin = 0;                  // how far the dots' clip space reaches past the target, pixels
  std::array<float, 2> atlas{1, 1};  // atlas width and height, pixels
  float first = 0;                   // the instance the draw's first quad shows
  float pad = 0;
};
static_assert(sizeof(SpriteU) == 48 && offsetof(SpriteU, orbit) == 16 && offsetof(SpriteU, atlas) == 32);

// One effect instance, 48 bytes.
struct InstU {
  Float4 xf{};    // scale × cos, scale × sin, x, y in effect units; all zero hides it
  Float4 col{};   // RGBA
  Float4 cell{};  // atlas cell x, y, width, height, pixels

  // The same instance drawing only `part` of its cell (atlas pixels, inside the cell): moved so
  // that every point of the part lands where it did.
  InstU within(const Float4& part) const;
};
static_assert(sizeof(InstU) == 48);

// The most dots of a row, and rows, that a point of the glow reads (GLOW_READS in the shaders).
// With the board's dot size, every pitch from 3 to 200 pixels reaches at most three of each.
constexpr int GLOW_READS = 3;

// The glow worked out on the dot lattice, 32 bytes: each lit dot glows as a Gaussian of width
// `sigma` (full-size pixels) scaled by its share of the half-size glow picture. The glow is
// separable on the lattice: first each lattice row's dots summed along the row, then the rows
// within reach of a pixel summed with their weights across.
struct GlowU {
  float reach = 0;   // how far a dot's glow reaches, full-size pixels (three sigmas)
  float inv2s2 = 0;  // 1 / (2 sigma²), full-size pixels
  float dots = 0;    // how many dots of a row lie within reach of a point
  float rows = 0;    // how many rows lie within reach of a point
  float norm = 0;    // the gain of the row sums in the glow
  float store = 1;   // the scale of the row sums as stored, which keeps them at most 1
  // From one dot of a row to the next, and from one row to the next, the Gaussian weight's
  // ratio shrinks by this factor, exp(-2 spacing² / (2 sigma²)).
  float dotShrink = 1;
  float rowShrink = 1;
  // The lattice's spacing along a row and between rows, pixels, as the shaders work it out.
  std::array<float, 2> step{1, 1};
  std::array<float, 2> pad{0, 0};
};
static_assert(sizeof(GlowU) == 48 && offsetof(GlowU, norm) == 16 && offsetof(GlowU, step) == 32);

// What the board's composition works out once a frame, 64 bytes (from the frame block).
struct ComposeU {
  std::array<float, 2> step{1, 1};     // lattice spacing, pixels
  std::array<float, 2> inverse{1, 1};  // its inverse
  std::array<float, 2> centre{0, 0};   // dot (0, 0), pixels
  float radius = 0;                    // dot radius, pixels
  float rim = 1;                       // 0.5 / the soft rim's width
  float bump = 0;                      // fall-off of a lit dot's own halo, per spacing squared
  float halo = 0;                      // strength of that halo
  float hot = 1;                       // 1 / the radius the white centre spreads over
  float unlit = 0;                     // unlit level, night dimming included
  float light = 0;                     // sky light: strength, halved and dimmed
  float reach = 1;                     // 1 / its radius
  float glow = 0;                      // gain of the glow texel read
  float pad = 0;

  // The block of a frame whose lattice spacing is `step`.
  static ComposeU of(const FrameU& frame, std::array<float, 2> step);
};
static_assert(sizeof(ComposeU) == 64 && offsetof(ComposeU, radius) == 24 && offsetof(ComposeU, glow) == 56);

}  // namespace marquo
