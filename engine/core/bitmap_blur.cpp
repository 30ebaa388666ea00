#include "engine/core/bitmap_blur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace marquo {

namespace {

// The fewest and the most columns of a block (its rows in flight are a ring as tall as the
// kernel), the blocks a thread takes on, and the most threads a blur runs on.
constexpr int LEAST_BLOCK_COLUMNS = 64;
constexpr int MOST_BLOCK_COLUMNS = 256;
constexpr int BLOCKS_A_THREAD = 3;
constexpr int MOST_THREADS = 8;

// One pixel's four channels, added and scaled together.
typedef float Channels __attribute__((vector_size(16)));

// The kernel's weights from −r to r, each in every channel.
std::vector<Channels> kernelOf(double sigma) {
  const int r = blurReach(sigma);
  std::vector<float> weights(static_cast<std::size_t>(r) + 1);
  double total = 0;
  for (int i = 0; i <= r; ++i) {
    const double g = std::exp(-static_cast<double>(i * i) / (2 * sigma * sigma));
    weights[static_cast<std::size_t>(i)] = static_cast<float>(g);
    total += i == 0 ? g : 2 * g;
  }
  for (float& weight : weights) weight = static_cast<float>(static_cast<double>(weight) / total);
  std::vector<Channels> taps;
  for (int k = -r; k <= r; ++k) {
    const float w = weights[static_cast<std::size_t>(std::abs(k))];
    taps.push_back(Channels{w, w, w, w});
  }
  return taps;
}

// The pixels of a run, the sums of which stay in registers while the kernel runs over them.
constexpr int RUN = 8;

// `out[i]` = the sum over k = 0 … 2r of `taps[k]` × `lines[k][i]`, for `count` pixels, the
// terms added in that order; zero for the whole runs whose `shows` is 0, where every term is.
void convolve(const Channels* const* lines, Channels* out, int count, const std::vector<Channels>& taps,
              const std::uint8_t* shows) {
  const int span = static_cast<int>(taps.size());
  int i = 0;
  for (; i + RUN <= count; i += RUN) {
    if (!shows[i / RUN]) {
      std::fill(out + i, out + i + RUN, Channels{0, 0, 0, 0});
      continue;
    }
    Channels s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {}, s6 = {}, s7 = {};
    for (int k = 0; k < span; ++k) {
      const Channels w = taps[static_cast<std::size_t>(k)];
      const Channels* from = lines[k] + i;
      s0 += w * from[0];
      s1 += w * from[1];
      s2 += w * from[2];
      s3 += w * from[3];
      s4 += w * from[4];
      s5 += w * from[5];
      s6 += w * from[6];
      s7 += w * from[7];
    }
    out[i] = s0;
    out[i + 1] = s1;
    out[i + 2] = s2;
    out[i + 3] = s3;
    out[i + 4] = s4;
    out[i + 5] = s5;
    out[i + 6] = s6;
    out[i + 7] = s7;
  }
  for (; i < count; ++i) {
    Channels sum = {};
    for (int k = 0; k < span; ++k) sum += taps[static_cast<std::size_t>(k)] * lines[k][i];
    out[i] = sum;
  }
}

class Blur {
 public:
  Blur(const draw::Bitmap& image, BlurEdge edge, const std::vector<Channels>& taps, PixelBox box,
       draw::Bitmap& out)
      : mImage(image), mEdge(edge), mTaps(taps), mBox(box), mOut(out) {}

  // Blurs columns x0 … x1 − 1 of the box, top to bottom: each source row is blurred along once
  // into a ring of the rows the columns' kernel spans, then each output row down them. Runs of
  // pixels with nothing within the kernel's reach (most of a text's margins) are left clear.
  void block(int x0, int x1) const {
    const int r = static_cast<int>(mTaps.size()) / 2;
    const int span = 2 * r + 1, width = x1 - x0, runs = width / RUN;
    const auto at = [](int i) { return static_cast<std::size_t>(i); };
    std::vector<Channels> line(at(width + 2 * r));
    std::vector<Channels> ring(at(span) * at(width));
    std::vector<Channels> sum(at(width));
    std::vector<const Channels*> rows(at(span));   // the ring's rows in order
    std::vector<const Channels*> along(at(span));  // the line from each tap on
    for (int k = 0; k < span; ++k) along[at(k)] = line.data() + k;
    std::vector<int> shownBefore(at(width + 2 * r + 1));           // the line's pixels that show before each
    std::vector<std::uint8_t> ringShows(at(span) * at(runs) + 1);  // a ring row's runs that hold anything
    std::vector<int> rowsShowing(at(runs) + 1);  // the rows of the kernel's span that do, a run
    std::vector<std::uint8_t> columnShows(at(runs) + 1);
    auto slotOf = [&](int y) { return at(((y % span) + span) % span); };
    auto alongRow = [&](int y) {
      read(y, x0 - r, x1 + r, line.data());
      for (int i = 0; i < width + 2 * r; ++i) {
        const Channels& p = line[at(i)];
        shownBefore[at(i + 1)] = shownBefore[at(i)] + (p[0] + p[1] + p[2] + p[3] != 0 ? 1 : 0);
      }
      // The row replaces the one that leaves the span.
      std::uint8_t* shows = ringShows.data() + slotOf(y) * at(runs);
      for (int run = 0; run < runs; ++run) {
        rowsShowing[at(run)] -= shows[run];
        shows[run] = shownBefore[at(run * RUN + RUN + 2 * r)] > shownBefore[at(run * RUN)] ? 1 : 0;
        rowsShowing[at(run)] += shows[run];
      }
      convolve(along.data(), ring.data() + slotOf(y) * at(width), width, mTaps, shows);
    };
    for (int y = mBox.y0 - r; y < mBox.y0 + r; ++y) alongRow(y);
    for (int y = mBox.y0; y < mBox.y1; ++y) {
      alongRow(y + r);
      for (int k = 0; k < span; ++k) rows[at(k)] = ring.data() + slotOf(y + k - r) * at(width);
      for (int run = 0; run < runs; ++run) columnShows[at(run)] = rowsShowing[at(run)] > 0 ? 1 : 0;
      convolve(rows.data(), sum.data(), width, mTaps, columnShows.data());
      std::uint8_t* to = mOut.data() + at(y - mBox.y0) * mOut.stride() + at(x0 - mBox.x0) * 4;
      for (int i = 0; i < width; ++i)
        for (int c = 0; c < 4; ++c) to[4 * i + c] = toByte(sum[at(i)][c]);
    }
  }

 private:
  // Pixels x0 … x1 − 1 of row y as they read beyond the edges.
  void read(int y, int x0, int x1, Channels* into) const {
    const int w = mImage.width(), h = mImage.height();
    const bool clamped = mEdge == BlurEdge::clamped;
    if (!clamped && (y < 0 || y >= h)) {
      std::fill(into, into + (x1 - x0), Channels{0, 0, 0, 0});
      return;
    }
    const std::uint8_t* row =
        mImage.data() + static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * mImage.stride();
    for (int x = x0; x < x1; ++x) {
      Channels& p = into[x - x0];
      if (!clamped && (x < 0 || x >= w)) {
        p = Channels{0, 0, 0, 0};
        continue;
      }
      const std::uint8_t* s = row + static_cast<std::size_t>(std::clamp(x, 0, w - 1)) * 4;
      p = Channels{static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]),
                   static_cast<float>(s[3])};
    }
  }

  // A sum (never negative) rounded to the nearest byte, halves up.
  static std::uint8_t toByte(float value) {
    return static_cast<std::uint8_t>(static_cast<int>(std::min(static_cast<double>(value) + 0.5, 255.0)));
  }

  const draw::Bitmap& mImage;
  BlurEdge mEdge;
  const std::vector<Channels>& mTaps;
  PixelBox mBox;
  draw::Bitmap& mOut;
};

}  // namespace

int blurReach(double sigma) {
  return std::max(1, static_cast<int>(std::ceil(3 * sigma)));
}

draw::Bitmap blurred(const draw::Bitmap& image, double sigma, BlurEdge edge, PixelBox box) {
  box.x0 = std::clamp(box.x0, 0, image.width());
  box.x1 = std::clamp(box.x1, box.x0, image.width());
  box.y0 = std::clamp(box.y0, 0, image.height());
  box.y1 = std::clamp(box.y1, box.y0, image.height());
  draw::Bitmap out(box.x1 - box.x0, box.y1 - box.y0);
  if (out.empty()) return out;
  if (!(sigma > 0)) {
    for (int y = box.y0; y < box.y1; ++y)
      std::memcpy(
          out.data() + static_cast<std::size_t>(y - box.y0) * out.stride(),
          image.data() + static_cast<std::size_t>(y) * image.stride() + static_cast<std::size_t>(box.x0) * 4,
          out.stride());
    return out;
  }
  const auto taps = kernelOf(sigma);
  const Blur blur(image, edge, taps, box, out);
  // Blocks of columns are shared out to the threads as each finishes its last, a few a thread of
  // even widths so that they end together; every block writes only its own columns of `out`.
  const int threads = std::min({(out.width() + LEAST_BLOCK_COLUMNS - 1) / LEAST_BLOCK_COLUMNS, MOST_THREADS,
                                std::max(1, static_cast<int>(std::thread::hardware_concurrency()))});
  const int blocks = std::max(threads == 1 ? 1 : threads * BLOCKS_A_THREAD,
                              (out.width() + MOST_BLOCK_COLUMNS - 1) / MOST_BLOCK_COLUMNS);
  const int columns = (out.width() + blocks - 1) / blocks;
  std::atomic<int> next{0};
  auto work = [&] {
    for (int b = next++; b < blocks; b = next++) {
      const int x0 = box.x0 + b * columns, x1 = std::min(x0 + columns, box.x1);
      if (x0 < x1) blur.block(x0, x1);
    }
  };
  std::vector<std::thread> helpers;
  // A thread the system will not give leaves its share to the others.
  try {
    for (int i = 1; i < threads; ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
  }
  work();
  for (auto& helper : helpers) helper.join();
  return out;
}

draw::Bitmap blurClamped(const draw::Bitmap& image, double sigma) {
  if (!(sigma > 0) || image.empty()) return image;
  return blurred(image, sigma, BlurEdge::clamped, {0, 0, image.width(), image.height()});
}

}  // namespace marquo
