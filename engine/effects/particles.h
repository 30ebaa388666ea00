#pragma once
// What the particle effects share: their depth classes, the particle colours of the fireworks
// and confetti, and colour lists read once from colour texts.
#include <array>
#include <string_view>
#include <vector>

#include "engine/effects/baked.h"
#include "engine/effects/vectors.h"

namespace marquo::Effects {

// The three depth classes: instance i of star, heart, rain and snow has depth DEPTHS[i % 3],
// so near, middle and far particles interleave; speeds, sizes and opacities grow with depth.
inline constexpr std::array<double, 3> DEPTHS{0.4, 0.68, 1.0};

// A colour text read by the engine's colour parser, as doubles.
Double3 rgb(std::string_view text);

// Several colour texts, in order.
std::vector<Double3> rgbList(std::initializer_list<std::string_view> texts);

// An RGB colour with alpha, as the renderer takes it.
inline Float4 rgba(const Double3& c, double alpha) {
  return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
          static_cast<float>(alpha)};
}

// The anchor offsets of an effect's K kinds, copied from its atlas when the program is built
// (the caller has checked that the atlas covers them).
template <std::size_t K>
struct Anchors {
  std::array<double, K> ax{}, ay{};

  static Anchors from(const Baked& baked) {
    Anchors anchors;
    for (std::size_t k = 0; k < K; ++k) {
      anchors.ax[k] = baked.ax[k];
      anchors.ay[k] = baked.ay[k];
    }
    return anchors;
  }
};

// The nine particle colours of the fireworks and confetti, built once on first use.
const std::vector<Double3>& PALETTE();

// max(1, round(k * ar)) with round half away from zero: the instance count of a particle
// effect, at least round(0.6 * k) and at most 3 * k since ar is clamped to 0.6...3.
int count(double k, double ar);

}  // namespace marquo::Effects
