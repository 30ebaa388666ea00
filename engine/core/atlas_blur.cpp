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

// One direction of the blur over `count` lines of `length` samples, `step` values apart along
// a line and `stride` values between lines; four channels a sample. `read(index)` gives a
// value, `write(index, value)` stores a result.
template <class Read, class Write>
void blurLines(const Read& read, const Write& write, int count, int length, std::size_t step,
               std::size_t stride, const std::vector<float>& weights) {
  const int r = static_cast<int>(weights.size()) - 1;
  for (int line = 0; line < count; ++line) {
    const std::size_t base = static_cast<std::size_t>(line) * stride;
    for (int i = 0; i < length; ++i) {
      float sum[4] = {0, 0, 0, 0};
      for (int k = -r; k <= r; ++k) {
        const int at = std::clamp(i + k, 0, length - 1);
        const float w = weights[static_cast<std::size_t>(std::abs(k))];
        const std::size_t sample = base + static_cast<std::size_t>(at) * step;
        for (std::size_t c = 0; c < 4; ++c) sum[c] += w * read(sample + c);
      }
      const std::size_t target = base + static_cast<std::size_t>(i) * step;
      for (std::size_t c = 0; c < 4; ++c) write(target + c, sum[c]);
    }
  }
}

}  // namespace

draw::Bitmap blurClamped(const draw::Bitmap& image, double sigma) {
  if (!(sigma > 0) || image.empty()) return image;
  const int w = image.width(), h = image.height();
  // One float buffer between the two directions: rows read the bytes, columns write them.
  std::vector<float> rows(image.byteCount());
  const auto weights = kernelOf(sigma);
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  const std::uint8_t* in = image.data();
  blurLines([in](std::size_t i) { return static_cast<float>(in[i]); },
            [&rows](std::size_t i, float value) { rows[i] = value; }, h, w, 4, row, weights);
  draw::Bitmap out(w, h);
  std::uint8_t* bytes = out.data();
  blurLines([&rows](std::size_t i) { return rows[i]; },
            [bytes](std::size_t i, float value) {
              bytes[i] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            },
            w, h, row, 4, weights);
  return out;
}

}  // namespace marquo
