#include "engine/core/atlas_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace marquo {

namespace {

std::vector<float> kernelOf(double sigma) {
  const int r = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<float> weights(static_cast<std::size_t>(r) + 1);
  double total = 0;
  for (int i = 0; i <= r; ++i) {
    const double g = std::exp(-static_cast<double>(i * i) / (2 * sigma * sigma));
    weights[static_cast<std::size_t>(i)] = static_cast<float>(g);
    total += i == 0 ? g : 2 * g;
  }
  for (float& weight : weights) weight = static_cast<float>(static_cast<double>(weight) / total);
  return weights;
}

// One direction of the blur over `count` lines of `length` samples, `step` floats apart along
// a line and `stride` floats between lines; four channels a sample.
void blurLines(const std::vector<float>& in, std::vector<float>& out, int count, int length, std::size_t step,
               std::size_t stride, const std::vector<float>& weights) {
  const int r = static_cast<int>(weights.size()) - 1;
  for (int line = 0; line < count; ++line) {
    const std::size_t base = static_cast<std::size_t>(line) * stride;
    for (int i = 0; i < length; ++i) {
      float sum[4] = {0, 0, 0, 0};
      for (int k = -r; k <= r; ++k) {
        const int at = std::clamp(i + k, 0, length - 1);
        const float w = weights[static_cast<std::size_t>(std::abs(k))];
        const float* sample = &in[base + static_cast<std::size_t>(at) * step];
        for (int c = 0; c < 4; ++c) sum[c] += w * sample[c];
      }
      float* target = &out[base + static_cast<std::size_t>(i) * step];
      for (int c = 0; c < 4; ++c) target[c] = sum[c];
    }
  }
}

}  // namespace

draw::Bitmap blurClamped(const draw::Bitmap& image, double sigma) {
  if (!(sigma > 0) || image.empty()) return image;
  const int w = image.width(), h = image.height();
  std::vector<float> a(image.byteCount()), b(image.byteCount());
  for (std::size_t i = 0; i < image.byteCount(); ++i) a[i] = image.data()[i];
  const auto weights = kernelOf(sigma);
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  blurLines(a, b, h, w, 4, row, weights);  // along rows
  blurLines(b, a, w, h, row, 4, weights);  // along columns
  draw::Bitmap out(w, h);
  for (std::size_t i = 0; i < out.byteCount(); ++i)
    out.data()[i] = static_cast<std::uint8_t>(std::clamp(std::lround(a[i]), 0L, 255L));
  return out;
}

}  // namespace marquo
