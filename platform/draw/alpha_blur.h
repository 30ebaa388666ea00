#pragma once
// Gaussian blur of an 8-bit alpha plane, the shadows' blur. Separable, edges treated as
// transparent, in place.
#include <cstdint>
#include <span>

namespace marquo::draw {

// `alpha` holds `height` rows of `stride` bytes, the first `width` of each used. A deviation
// of 0 or less leaves the plane as it is.
void blurAlpha(std::span<std::uint8_t> alpha, int width, int height, int stride, double deviation);

}  // namespace marquo::draw
