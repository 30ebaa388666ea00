#include "engine/core/glow_passes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace marquo {

namespace {

std::array<float, 4> floats(double a, double b, double c, double d) {
  return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)};
}

// The uniform block of the glow blur: radius (or direction), the tap count and the centre.
struct BlurBlock {
  float a = 0;
  float b = 0;
  float taps = 0;
  float c = 0;
};
static_assert(sizeof(BlurBlock) == 16);

// The box (x0, y0, x1, y1) round the rectangles (x, y, width, height) that `rect` takes from each
// quad, grown by `pad` on every side and moved `shift` along x; empty (x0 > x1) without quads.
template <class Quads, class Part>
std::array<float, 4> boxRound(const Quads& quads, Part rect, float pad, float shift) {
  std::optional<draw::Rect> box;
  for (const auto& q : quads) {
    const std::array<float, 4>& r = rect(q);
    const draw::Rect each{r[0], r[1], r[2], r[3]};
    box = box ? box->united(each) : each;
  }
  if (!box) return {1e9f, 1e9f, -1e9f, -1e9f};
  const draw::Rect grown = box->insetBy(-pad, -pad);
  const double along = shift;
  return floats(grown.x + along, grown.y, grown.maxX() + along, grown.maxY());
}

// Draws `inside` over `box` (x0, y0, x1, y1) and `around` over the rest of a w × h target: the
// bands above and below the box and to its left and right. An empty box takes `around` all over.
void drawAround(gpu::RenderEncoder& encoder, const gpu::RenderPipeline& inside,
                const gpu::RenderPipeline& around, const std::array<int, 4>& box, int w, int h) {
  encoder.setPipeline(around);
  if (box[2] <= box[0] || box[3] <= box[1]) {
    encoder.setScissor(0, 0, w, h);
    encoder.drawTriangle();
    return;
  }
  for (const std::array<int, 4>& band :
       {std::array{0, 0, w, box[1]}, std::array{0, box[3], w, h}, std::array{0, box[1], box[0], box[3]},
        std::array{box[2], box[1], w, box[3]}}) {
    if (band[2] <= band[0] || band[3] <= band[1]) continue;
    encoder.setScissor(band[0], band[1], band[2], band[3]);
    encoder.drawTriangle();
  }
  encoder.setPipeline(inside);
  encoder.setScissor(box[0], box[1], box[2], box[3]);
  encoder.drawTriangle();
}

}  // namespace

GlowPasses::GlowPasses(std::shared_ptr<Shared> shared, BoardTargets& targets, PassLog& log)
    : mShared(std::move(shared)), mTargets(targets), mLog(log) {}

void GlowPasses::blur(gpu::CommandBuffer& cb, const std::shared_ptr<gpu::Texture>& src,
                      const std::shared_ptr<gpu::Texture>& dst,
                      const std::optional<std::array<float, 4>>& box) {
  const Taps& kernel = mBloom->kernel;
  const auto n = kernel.w.size();
  const int r = static_cast<int>(n) - 1;
  const std::size_t tapBytes = kernel.taps.size() * sizeof(kernel.taps[0]);

  // The region of `dst` to write, in its pixels: the tiles of 16 × 32 that the box touches,
  // or all of it. Pixels outside it keep what they held.
  const int dw = dst->width(), dh = dst->height();
  const int columns = (dw + 15) / 16, rows = (dh + 31) / 32;
  int gx0 = 0, gy0 = 0, gx1 = columns, gy1 = rows;
  if (box) {
    const auto k = static_cast<float>(mTargets.full.first / dw);
    const auto [x0, y0, x1, y1] = *box;
    // Clamped before the conversion: a box that is not a number (from a scale of zero or NaN)
    // or is huge reaches the target's edge.
    const auto tile = [](float v, int count, int ifNaN) {
      return std::isnan(v) ? ifNaN : static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(count)));
    };
    gx0 = tile(std::floor((x0 / k - 1) / 16), columns, 0);
    gy0 = tile(std::floor((y0 / k - 1) / 32), rows, 0);
    gx1 = tile(std::ceil((x1 / k + 1) / 16), columns, columns);
    gy1 = tile(std::ceil((y1 / k + 1) / 32), rows, rows);
  }
  if (gx1 <= gx0 || gy1 <= gy0) return;

  // Two passes with the kernel's merged bilinear taps: along rows into `blurMiddle` over the region
  // and the rows the kernel reaches above and below it, then along columns into `dst`.
  const float region[2][4] = {{static_cast<float>(gx0 * 16), static_cast<float>(gy0 * 32 - r - 1),
                               static_cast<float>(gx1 * 16), static_cast<float>(gy1 * 32 + r + 1)},
                              {static_cast<float>(gx0 * 16), static_cast<float>(gy0 * 32),
                               static_cast<float>(gx1 * 16), static_cast<float>(gy1 * 32)}};
  const std::shared_ptr<gpu::RenderPipeline>* pipelines[2] = {&mShared->blurH, &mShared->blurV};
  const std::shared_ptr<gpu::Texture>& middle = mTargets.blurMiddleMade(*mShared->device, cb);
  if (!middle) return;
  const std::shared_ptr<gpu::Texture>* targets[2] = {&middle, &dst};
  const std::shared_ptr<gpu::Texture>* sources[2] = {&src, &middle};
  for (int step = 0; step < 2; ++step) {
    auto encoder = cb.render({{gpu::ColorAttachment(*targets[step], gpu::LoadAction::Load)}});
    encoder.setPipeline(**pipelines[step]);
    const BlurBlock directed{step == 0 ? 1.0f : 0.0f, step == 0 ? 0.0f : 1.0f,
                             static_cast<float>(kernel.taps.size()), kernel.c};
    encoder.setFragmentBytes(0, directed);
    encoder.setFragmentBytes(1, kernel.taps.data(), tapBytes);
    encoder.setFragmentBytes(2, region[step]);
    encoder.setFragmentTexture(0, **sources[step]);
    // Only the region's pixels are shaded; the shader's own test keeps the same bounds.
    if (box)
      encoder.setScissor(static_cast<int>(region[step][0]), static_cast<int>(region[step][1]),
                         static_cast<int>(std::ceil(region[step][2])) + 1,
                         static_cast<int>(std::ceil(region[step][3])) + 1);
    encoder.drawTriangle();
    encoder.end();
  }
}

GlowPasses::Taps GlowPasses::gaussTaps(float sigma) {
  // Clamped before the conversion: an infinite sigma (from an infinite pitch) has radius 63.
  const int r = static_cast<int>(std::min(63.0f, std::ceil(3 * sigma)));
  std::vector<float> g(static_cast<std::size_t>(r) + 1);
  for (int i = 0; i <= r; ++i)
    g[static_cast<std::size_t>(i)] = std::exp(-static_cast<float>(i * i) / (2 * sigma * sigma));
  float tail = 0;
  for (int i = 1; i <= r; ++i) tail += g[static_cast<std::size_t>(i)];
  const float total = g[0] + 2 * tail;

  Taps kernel;
  for (int h = 1; h < r; h += 2) {
    const float w1 = g[static_cast<std::size_t>(h)] / total;
    const float w2 = g[static_cast<std::size_t>(h) + 1] / total;
    kernel.taps.push_back(
        {(static_cast<float>(h + 1) * w2 + static_cast<float>(h) * w1) / (w1 + w2), w1 + w2});
  }
  if (r % 2 == 1) kernel.taps.push_back({static_cast<float>(r), g[static_cast<std::size_t>(r)] / total});
  kernel.c = g[0] / total;
  for (float value : g) kernel.w.push_back(value / total);
  return kernel;
}

void GlowPasses::skyLight(gpu::CommandBuffer& cb, const FrameU& frame, float sigma) {
  auto down = cb.render(clearedPass(mTargets.skyHalf, FRESH));
  down.setPipeline(*mShared->skyDown);
  down.setFragmentBytes(0, frame);
  down.setFragmentTexture(0, *mTargets.effectLayer);
  down.drawTriangle();
  down.end();
  if (!mLightBlur || mLightBlur->sigma != sigma)
    mLightBlur = LightBlur{sigma, gpu::GaussianBlur::make(mShared->device, sigma)};
  if (mLightBlur->k)
    mLightBlur->k->encode(cb, mTargets.skyHalf, mTargets.skyLight);
  else
    clearTextures(cb, {mTargets.skyLight}, FRESH);
}

GlowU GlowPasses::latticeGlow(const FrameU& frame, const Placement& at, float sigma) {
  // A dot's coverage as the dots are drawn round: full out to its radius less the rim, fading
  // to nothing over twice the rim. Its area and spread (full-size pixels) by radial sums.
  const double radius = 0.5 * static_cast<double>(frame.tuneF) * static_cast<double>(at.dx);
  const double rim = std::max(static_cast<double>(frame.fine), 0.5);
  const double outer = radius + rim;
  double area = 0, spread = 0;
  constexpr int STEPS = 64;
  for (int k = 0; k < STEPS; ++k) {
    const double rho = outer * (k + 0.5) / STEPS;
    const double cover = std::clamp((outer - rho) * (0.5 / rim), 0.0, 1.0);
    const double ring = 2 * std::numbers::pi * rho * outer / STEPS * cover;
    area += ring;
    spread += ring * rho * rho / 2;  // along one axis
  }
  GlowU u;
  u.step = Placement::spacing(frame.pitch * 1.075f);
  if (!(area > 0)) return u;
  // The blur's variance in half-size pixels, widened by the dot's own.
  const double halfVariance = static_cast<double>(sigma) * static_cast<double>(sigma) + spread / area / 4;
  const double fullSigma = 2 * std::sqrt(halfVariance);
  const double dx = at.dx, dy = at.dy;
  u.reach = static_cast<float>(3 * fullSigma);
  u.inv2s2 = static_cast<float>(1 / (2 * fullSigma * fullSigma));
  // Bounded so that the largest row sum below stays a short sum however fine the lattice (a glow
  // that reaches more than GLOW_READS dots or rows is not drawn on the lattice).
  constexpr double MOST = 16;
  u.dots = static_cast<float>(std::min(MOST, std::floor(2 * static_cast<double>(u.reach) / dx) + 1));
  u.rows = static_cast<float>(std::min(MOST, std::floor(2 * static_cast<double>(u.reach) / dy) + 1));
  // The largest row sum (a row of dots all lit), so stored sums stay within the 8-bit range.
  double most = 1;
  for (int k = 1; k < static_cast<int>(u.dots); ++k)
    most += 2 * std::exp(-(k * dx) * (k * dx) * static_cast<double>(u.inv2s2));
  u.store = static_cast<float>(1 / most);
  u.dotShrink = static_cast<float>(std::exp(-2 * dx * dx * static_cast<double>(u.inv2s2)));
  u.rowShrink = static_cast<float>(std::exp(-2 * dy * dy * static_cast<double>(u.inv2s2)));
  // Each dot's glow sums to its area in half-size pixels, as the drawn dot blurred would.
  u.norm = static_cast<float>(area / 4 / (2 * std::numbers::pi * halfVariance) * most);
  return u;
}

void GlowPasses::encode(FrameU& frame, const Placement& at, double pitch, bool drawn, const Quads& quads,
                        std::shared_ptr<gpu::CommandBuffer>& cb) {
  const auto sigma =
      static_cast<float>(0.5 * std::sqrt(std::max(0.0, std::pow(0.39 * pitch, 2) - 11.0 / 12.0)));
  if (!mBloom || mBloom->sigma != sigma) mBloom = Bloom{sigma, gaussTaps(std::max(0.01f, sigma))};
  const auto pad = static_cast<float>(2 * (mBloom->kernel.taps.size() + 2));
  frame.bloomBox = boxRound(
      quads, [](const DrawnQuad& q) -> const auto& { return q.room; }, pad, frame.shift);

  // The row sums need a texel row per lattice row; a lattice finer than two pixels a row (a
  // tiny view, where the glow's blur is under a pixel) draws its dots and blurs them instead, as
  // does one whose glow reaches more dots or rows than a point reads.
  const GlowU u = latticeGlow(frame, at, sigma);
  if (at.rows > static_cast<float>(mTargets.half.second) || u.dots > GLOW_READS || u.rows > GLOW_READS)
    glowsBlurred(frame, drawn, cb);
  else
    glowsOnLattice(frame, at, u, drawn, quads, cb);
}

void GlowPasses::glowsBlurred(const FrameU& frame, bool drawn, std::shared_ptr<gpu::CommandBuffer>& cb) {
  gpu::Device& device = *mShared->device;
  // The downsampled layers stand in for the row sums here: a board keeps one or the other.
  mTargets.textRows = mTargets.effectRows = nullptr;
  if (!mTargets.halfLayersMade(device, *cb, drawn)) return;
  auto down =
      drawn
          ? cb->render({{gpu::ColorAttachment(mTargets.textHalf), gpu::ColorAttachment(mTargets.effectHalf)}})
          : cb->render(clearedPass(mTargets.textHalf, FRESH));
  down.setPipeline(drawn ? *mShared->down2 : *mShared->downL);
  down.setFragmentBytes(0, frame);
  if (drawn) {
    down.setFragmentTexture(0, mTargets.effectDots ? *mTargets.effectDots : *mShared->emptyField);
    down.setFragmentTexture(1, *mTargets.textDots);
  } else {
    down.setFragmentTexture(0, *mTargets.textDots);
  }
  down.drawTriangle();
  down.end();
  mLog.cut("down", cb, *mShared->queue);
  const std::shared_ptr<gpu::Texture>& textGlow = mTargets.textGlowMade(device, *cb);
  if (!textGlow) return;
  blur(*cb, mTargets.textHalf, textGlow, frame.bloomBox);
  mLog.cut("bloomL", cb, *mShared->queue);
  if (drawn && mTargets.effectGlowMade(device, *cb)) {
    blur(*cb, mTargets.effectHalf, mTargets.effectGlow);
    if (mTargets.wholeGlowMade(device)) {
      auto encoder = cb->render({{gpu::ColorAttachment(mTargets.wholeGlow, gpu::LoadAction::Load)}});
      encoder.setPipeline(*mShared->whole);
      encoder.setFragmentBytes(0, frame);
      encoder.setFragmentTexture(0, *mTargets.effectGlow);
      encoder.setFragmentTexture(1, *mTargets.textGlow);
      encoder.drawTriangle();
      encoder.end();
    }
    mLog.cut("bloomE", cb, *mShared->queue);
  }
}

GlowPasses::LatticeRegions GlowPasses::regionsOf(const FrameU& frame, const Placement& at, const GlowU& u,
                                                 bool drawn, const Quads& quads) {
  const int rows = static_cast<int>(at.rows);
  // A box in full-size pixels as a region of half-size pixels, a pixel more on every side.
  const float k = static_cast<float>(mTargets.full.first / mTargets.half.first);
  const auto clampTo = [](float v, int most) {
    return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(most)));
  };
  const auto regionOf = [&](const std::array<float, 4>& box) {
    return std::array<int, 4>{clampTo(std::floor(box[0] / k - 1), mTargets.half.first),
                              clampTo(std::floor(box[1] / k - 1), mTargets.half.second),
                              clampTo(std::ceil(box[2] / k + 1), mTargets.half.first),
                              clampTo(std::ceil(box[3] / k + 1), mTargets.half.second)};
  };
  LatticeRegions r;
  // The text glow's region: its box.
  r.region = regionOf(frame.bloomBox);
  // Where the text glow can be lit at all: a text dot is lit only where the text layer holds
  // something (the quads' drawn parts, read a texel round the dot's centre), and its glow reaches
  // `u.reach` from it. Elsewhere the text's row sums add nothing to the whole glow.
  const std::array<int, 4> lit = regionOf(boxRound(
      quads, [](const DrawnQuad& q) -> const auto& { return q.quad.dst; }, u.reach + 2 * k + at.dx,
      frame.shift));
  const std::array<int, 4>& region = r.region;
  r.both = {std::max(region[0], lit[0]), std::max(region[1], lit[1]), std::min(region[2], lit[2]),
            std::min(region[3], lit[3])};
  // With an effect the board reads only its whole glow, worked out straight from both row sums:
  // the text's and the effect's where the text glow may be lit, the effect's alone elsewhere.
  // Without one it reads the text glow, drawn only inside its box (other pixels keep what they
  // held; the composition reads none of them).
  r.whole = drawn && mTargets.wholeGlowMade(*mShared->device) != nullptr;
  // The whole glow reads the text's row sums only over the columns of `both` and the lattice rows
  // within its reach of the rows of `both` (a row more on either side).
  const std::array<int, 4>& both = r.both;
  if (both[2] <= both[0] || both[3] <= both[1]) return r;
  const double centre = static_cast<double>(frame.size[1]) / 2 + static_cast<double>(frame.orbit[1]);
  const double dy = static_cast<double>(u.step[1]), reach = static_cast<double>(u.reach);
  const double grid = static_cast<double>(frame.grid[1]);
  const double first = std::ceil((2.0 * both[1] - centre - reach) / dy) - 1 - grid;
  const double last = std::ceil((2.0 * both[3] - centre - reach) / dy) + GLOW_READS + 1 - grid;
  const auto row = [&](double v) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(rows))); };
  r.textRows = {both[0], row(first), both[2], row(last)};
  return r;
}

void GlowPasses::rowSums(const FrameU& frame, const Placement& at, const GlowU& u, bool drawn,
                         const LatticeRegions& r, std::shared_ptr<gpu::CommandBuffer>& cb) {
  const int rows = static_cast<int>(at.rows), columns = mTargets.half.first;
  // Only the rows and columns the glows read are drawn, and nothing else of the targets is read.
  using gpu::LoadAction;
  // The row sums hold the lattice's rows only, drawn as the top rows of a half-size target: each
  // texel comes out as it would there.
  auto sums = drawn
                  ? cb->render({{gpu::ColorAttachment(mTargets.textRows, LoadAction::Load),
                                 gpu::ColorAttachment(mTargets.effectRows, LoadAction::Load)},
                                mTargets.half})
                  : cb->render({{gpu::ColorAttachment(mTargets.textRows, LoadAction::Load)}, mTargets.half});
  sums.setPipeline(drawn ? *mShared->rows2 : *mShared->rowsL);
  sums.setFragmentBytes(0, frame);
  sums.setFragmentBytes(1, u);
  if (drawn) {
    sums.setFragmentTexture(0, mTargets.effectDots ? *mTargets.effectDots : *mShared->emptyField);
    sums.setFragmentTexture(1, *mTargets.textDots);
    // The text's row sums only where the whole glow reads them; the text glow of its own (no
    // whole glow) reads them all over its box.
    if (r.whole) {
      drawAround(sums, *mShared->rows2, *mShared->rows2Fx, r.textRows, columns, rows);
    } else {
      sums.setScissor(0, 0, columns, rows);
      sums.drawTriangle();
    }
  } else {
    sums.setFragmentTexture(0, *mTargets.textDots);
    sums.setScissor(r.region[0], 0, r.region[2], rows);  // the text's row sums only where its glow shows
    sums.drawTriangle();
  }
  sums.end();
}

void GlowPasses::glowsOnLattice(const FrameU& frame, const Placement& at, const GlowU& u, bool drawn,
                                const Quads& quads, std::shared_ptr<gpu::CommandBuffer>& cb) {
  const LatticeRegions r = regionsOf(frame, at, u, drawn, quads);
  const std::array<int, 4>& region = r.region;
  // The row sums stand in for the downsampled layers here: a board keeps one or the other.
  mTargets.textHalf = mTargets.effectHalf = nullptr;
  if (!mTargets.rowSumsMade(*mShared->device, *cb, static_cast<int>(at.rows), drawn)) return;
  rowSums(frame, at, u, drawn, r, cb);
  mLog.cut("down", cb, *mShared->queue);
  // A board that reads its whole glow reads no text glow of its own, and a text frame draws that
  // again over all it reads: the one drawn by the text frames shown before the effect is let go.
  if (r.whole) mTargets.textGlow = nullptr;

  if (!r.whole && region[2] > region[0] && region[3] > region[1] &&
      mTargets.textGlowMade(*mShared->device, *cb)) {
    auto encoder = cb->render({{gpu::ColorAttachment(mTargets.textGlow, gpu::LoadAction::Load)}});
    encoder.setPipeline(*mShared->glow);
    encoder.setFragmentBytes(0, frame);
    encoder.setFragmentBytes(1, u);
    encoder.setFragmentTexture(0, *mTargets.textRows);
    encoder.setScissor(region[0], region[1], region[2], region[3]);
    encoder.drawTriangle();
    encoder.end();
  }
  mLog.cut("bloomL", cb, *mShared->queue);
  if (!drawn || !(r.whole || mTargets.effectGlowMade(*mShared->device, *cb))) return;
  auto encoder = cb->render(
      {{gpu::ColorAttachment(r.whole ? mTargets.wholeGlow : mTargets.effectGlow, gpu::LoadAction::Load)}});
  encoder.setFragmentBytes(0, frame);
  encoder.setFragmentBytes(1, u);
  encoder.setFragmentTexture(0, *mTargets.effectRows);
  if (!r.whole) {
    encoder.setPipeline(*mShared->glow);
    encoder.drawTriangle();
  } else {
    encoder.setFragmentTexture(1, *mTargets.textRows);
    drawAround(encoder, *mShared->glowWhole, *mShared->glowWholeFx, r.both, mTargets.wholeGlow->width(),
               mTargets.wholeGlow->height());
  }
  encoder.end();
  mLog.cut("bloomE", cb, *mShared->queue);
}

}  // namespace marquo
