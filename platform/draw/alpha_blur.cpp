/*
 * Blurs a plane of bytes with a Gaussian, as two passes of a one-dimensional kernel. The row pass
 * turns bytes into a float plane; the column pass reads that plane and writes the bytes back, so
 * values are rounded once, at the end. Both passes hand one line at a time to the same helper,
 * with a scratch buffer as long as the line.
 */
#include "platform/draw/alpha_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace marquo::draw {

namespace {

// The radius is three deviations rounded up: a deviation of 0.5 gives radius 2 and five weights.
// Dividing by their sum makes them add up to 1, so an even area away from the borders keeps its
// value.
std::vector<float> kernel(double deviation) {
  int radius = static_cast<int>(std::ceil(deviation * 3));
  std::vector<float> weights(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    double w = std::exp(-(i * i) / (2 * deviation * deviation));
    weights[static_cast<std::size_t>(i + radius)] = static_cast<float>(w);
    sum += w;
  }
  for (float& w : weights) w = static_cast<float>(static_cast<double>(w) / sum);
  return weights;
}

// One pass of the kernel along a line of samples.
void blurLine(std::vector<float>& line, std::vector<float>& scratch, const std::vector<float>& weights) {
  int radius = static_cast<int>(weights.size() / 2);
  int count = static_cast<int>(line.size());
  for (int i = 0; i < count; ++i) {
    float sum = 0;
    // Neighbours past either end are left out and the other weights are not raised to make up for
    // them, which is what fades the borders.
    int lo = std::max(0, i - radius), hi = std::min(count - 1, i + radius);
    for (int j = lo; j <= hi; ++j)
      sum += line[static_cast<std::size_t>(j)] * weights[static_cast<std::size_t>(j - i + radius)];
    scratch[static_cast<std::size_t>(i)] = sum;
  }
  line.swap(scratch);
}

}  // namespace

void blurAlpha(std::span<std::uint8_t> alpha, int width, int height, int stride, double deviation) {
  // Put as a negation so that NaN returns as well; 0 would make the kernel divide by zero.
  if (!(deviation > 0) || width <= 0 || height <= 0) return;
  std::vector<float> weights = kernel(deviation);
  std::vector<float> plane(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  auto at = [&](int x, int y) -> std::uint8_t& {
    return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                 static_cast<std::size_t>(x)];
  };
  auto cell = [&](int x, int y) -> float& {
    return plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  };
  std::vector<float> line, scratch;
  line.resize(static_cast<std::size_t>(width));
  scratch.resize(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) line[static_cast<std::size_t>(x)] = at(x, y);
    blurLine(line, scratch, weights);
    for (int x = 0; x < width; ++x) cell(x, y) = line[static_cast<std::size_t>(x)];
  }
  line.assign(static_cast<std::size_t>(height), 0);
  scratch.assign(static_cast<std::size_t>(height), 0);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) line[static_cast<std::size_t>(y)] = cell(x, y);
    blurLine(line, scratch, weights);
    for (int y = 0; y < height; ++y) {
      // Float sums can land slightly above 255, and a bare cast would then wrap round.
      at(x, y) =
          static_cast<std::uint8_t>(std::clamp(std::lround(line[static_cast<std::size_t>(y)]), 0L, 255L));
    }
  }
}

}  // namespace marquo::draw
