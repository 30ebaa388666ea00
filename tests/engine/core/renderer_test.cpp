/*
 * Runs the renderer on a real OpenGL device and checks what it leaves in textures, text tiles and
 * glow targets. The tests reach the renderer's insides through probeOf: some ask for tiles and
 * read the cache and the pixels, others record passes into a command buffer, finish it and read
 * the target back. The GPU tests share one device with its shaders, held by the fixture, but make
 * their own Renderer, so cached tiles and targets do not pass from one test to the next. The
 * kernel test needs no device, and its weights are what the blur test expects to find on screen.
 */
#include "engine/core/renderer.h"
#include "engine/core/renderer_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/bake.h"
#include "platform/draw/canvas.h"

namespace marquo {
namespace {

// sShared is made once for the suite, not for each test, so a test must not change it in a way the
// following tests would notice.
class GpuRenderer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sShared = Shared::make(gpu::Device::systemDefault(), Resources::of(Bundle(MARQUO_BUNDLE_RESOURCES)));
  }
  static void TearDownTestSuite() { sShared.reset(); }
  // A fatal failure here makes GoogleTest skip the test's body, so no test goes on to dereference
  // a null sShared.
  void SetUp() override { ASSERT_TRUE(sShared) << "EGL with OpenGL 4.5 and the Shaders resource are needed"; }

  // Blocks until the GPU is done, so that a read-back after it sees the finished pixels and
  // buffers used by the pass may be released.
  void finish(const std::shared_ptr<gpu::CommandBuffer>& cb) {
    cb->commit();
    cb->waitUntilCompleted();
  }

  static std::shared_ptr<Shared> sShared;
};
std::shared_ptr<Shared> GpuRenderer::sShared;

// A sprite that fills its box in white and counts how often it is drawn.
TextSprite filledSprite(std::string key, draw::Rect box, int* draws) {
  TextSprite sprite;
  sprite.key = std::move(key);
  sprite.box = box;
  sprite.draw = [box, draws](draw::Canvas& canvas) {
    // Tests that do not count pass a null pointer. Otherwise the counter must outlive the sprite,
    // which keeps only its address.
    if (draws) ++*draws;
    canvas.fillRect(box, draw::Color{1, 1, 1, 1});
  };
  return sprite;
}

TEST_F(GpuRenderer, TargetsHaveTheirSizesAndFormatsAndStartCleared) {
  struct Case {
    double W, H, scale;
    std::pair<int, int> full, half, small;
  };
  // Half sizes are the full ones divided by 2 and rounded down, the small ones the half sizes
  // divided by 16, and neither falls below 1. In the last case 1.25 × 2 = 2.5 gives 3 pixels, then
  // 3 / 2 = 1 and 1 / 16 = 0, raised to 1; down the side it is 80, 40 and 2.
  const Case cases[] = {
      {1440.25, 900, 2, {2881, 1800}, {1440, 900}, {90, 56}},
      {1, 1, 1, {1, 1}, {1, 1}, {1, 1}},
      {1.25, 40, 2, {3, 80}, {1, 40}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.W);
    Renderer renderer(sShared, c.W, c.H, c.scale);
    EXPECT_EQ(renderer.full(), c.full);
    using gpu::PixelFormat;
    const BoardTargets& made = probeOf(renderer).targets();
    EXPECT_EQ(made.half, c.half);
    // The effect layer, the downsampled layers, the row sums, the glows and the blur's
    // intermediate are made only when a pass first draws into them: at half size (the row sums
    // a texel row for each lattice row), in their formats, cleared.
    for (const auto& later :
         {made.effectLayer, made.textHalf, made.effectHalf, made.textRows, made.effectRows, made.textGlow,
          made.effectGlow, made.wholeGlow, made.blurMiddle})
      EXPECT_FALSE(later);
    // A second set of targets of the same size is filled here, so the renderer's own, just seen to
    // be unmade, stays as it is.
    BoardTargets targets(*sShared->device, renderer.full());
    auto cb = sShared->queue->commandBuffer();
    ASSERT_TRUE(targets.effectLayersMade(*sShared->device, *cb));
    ASSERT_TRUE(targets.halfLayersMade(*sShared->device, *cb, true));
    ASSERT_TRUE(targets.rowSumsMade(*sShared->device, *cb, 3, true));
    targets.textGlowMade(*sShared->device, *cb);
    targets.effectGlowMade(*sShared->device, *cb);
    targets.blurMiddleMade(*sShared->device, *cb);
    cb->commit();
    cb->waitUntilCompleted();
    const std::pair<std::shared_ptr<gpu::Texture>, PixelFormat> halves[] = {
        {targets.effectLayer, PixelFormat::RGBA16F}, {targets.textHalf, PixelFormat::RGBA8},
        {targets.effectHalf, PixelFormat::RGBA8},    {targets.textGlow, PixelFormat::RGBA8},
        {targets.effectGlow, PixelFormat::RGBA8},    {targets.blurMiddle, PixelFormat::RGBA16F}};
    for (const auto& [texture, format] : halves) {
      ASSERT_TRUE(texture);
      EXPECT_EQ(std::make_pair(texture->width(), texture->height()), c.half);
      EXPECT_EQ(texture->format(), format);
      // The format decides how the texture is read back. ASSERT stops at the first wrong value; at
      // 1440 × 900 there are over five million of them to report otherwise.
      if (format == PixelFormat::RGBA16F)
        for (float value : texture->readFloats()) ASSERT_EQ(value, 0.0f);
      else
        for (auto byte : texture->readBytes()) ASSERT_EQ(byte, 0);
    }
    for (const auto& sums : {targets.textRows, targets.effectRows}) {
      ASSERT_TRUE(sums);
      EXPECT_EQ(std::make_pair(sums->width(), sums->height()), std::make_pair(c.half.first, 3));
      EXPECT_EQ(sums->format(), PixelFormat::RGBA8);
      for (auto byte : sums->readBytes()) ASSERT_EQ(byte, 0);
    }
    // The text layer reaches half the view's width past either edge, at half size.
    const int margin = c.half.first / 2;
    // For the first case the margin is 1440 / 2 = 720 and the layer 2880 wide; a half width of 1
    // gives no margin at all.
    EXPECT_EQ(probeOf(renderer).targets().textMargin, margin);
    EXPECT_EQ(std::make_pair(probeOf(renderer).targets().textLayer->width(),
                             probeOf(renderer).targets().textLayer->height()),
              std::make_pair(c.half.first + 2 * margin, c.half.second));
    EXPECT_EQ(probeOf(renderer).targets().textLayer->format(), PixelFormat::RGBA8);
    // textLeft is measured in full-size pixels, hence the factor: −720 × 2881 / 1440 = −1440.5.
    EXPECT_FLOAT_EQ(
        probeOf(renderer).targets().textLeft,
        -static_cast<float>(margin) * static_cast<float>(c.full.first) / static_cast<float>(c.half.first));
    for (const auto& texture : {probeOf(renderer).targets().skyHalf, probeOf(renderer).targets().skyLight}) {
      EXPECT_EQ(std::make_pair(texture->width(), texture->height()), c.small);
      EXPECT_EQ(texture->format(), PixelFormat::RGBA16F);
    }
  }
}

TEST(GaussTaps, KnownKernels) {
  // The radius is 3 sigma rounded up, and w holds the centre and one side: 1.5 becomes 2, so 3
  // weights. The two side weights share a single tap.
  auto half = GlowPasses::gaussTaps(0.5f);
  EXPECT_EQ(half.w.size(), 3u);
  ASSERT_EQ(half.taps.size(), 1u);
  EXPECT_NEAR(half.c, 0.78657f, 1e-5f);

  auto one = GlowPasses::gaussTaps(1);
  EXPECT_EQ(one.w.size(), 4u);
  ASSERT_EQ(one.taps.size(), 2u);
  // Two neighbouring weights are fetched by one tap between their texels, placed by their shares.
  // For sigma 1, w[1] = 0.2420 and w[2] = 0.0540 give the weight 0.2960 at 1 + 0.0540 / 0.2960 =
  // 1.182. The third weight has no partner and keeps its own offset.
  EXPECT_NEAR(one.taps[0][0], 1.1824f, 1e-4f);
  EXPECT_NEAR(one.taps[0][1], 0.2960f, 1e-4f);
  EXPECT_EQ(one.taps[1][0], 3.0f);
  EXPECT_NEAR(one.taps[1][1], 0.0044f, 1e-4f);
  EXPECT_NEAR(one.c, 0.39905f, 1e-5f);

  EXPECT_EQ(GlowPasses::gaussTaps(4).w.size(), 13u);
  EXPECT_EQ(GlowPasses::gaussTaps(4.34f).w.size(), 15u);
  EXPECT_EQ(GlowPasses::gaussTaps(100).w.size(), 64u);  // the radius stops at 63
  // An infinite sigma (an infinite dot pitch) stops there too instead of converting infinity.
  EXPECT_EQ(GlowPasses::gaussTaps(std::numeric_limits<float>::infinity()).w.size(), 64u);

  // Both forms of the kernel sum to one.
  for (float sigma : {0.01f, 0.5f, 1.0f, 4.0f, 7.5f}) {
    auto k = GlowPasses::gaussTaps(sigma);
    // Only one side is stored, so each weight but the centre's counts twice.
    float discrete = k.w[0], paired = k.c;
    for (std::size_t i = 1; i < k.w.size(); ++i) discrete += 2 * k.w[i];
    for (const auto& tap : k.taps) paired += 2 * tap[1];
    EXPECT_NEAR(discrete, 1.0f, 1e-5f) << sigma;
    EXPECT_NEAR(paired, 1.0f, 1e-5f) << sigma;
  }
}

TEST_F(GpuRenderer, TilesAreDrawnOncePerKeyAndSigma) {
  Renderer renderer(sShared, 200, 100, 2);
  int draws = 0;
  auto sprite = filledSprite("t|A", {10, 20, 30, 10}, &draws);
  auto tiles = probeOf(renderer).tiles().tilesFor(sprite, 1.5, 2);
  ASSERT_EQ(tiles.size(), 1u);
  // The box grows by ceil(pitch + 3 sigma) = 7 points on each side: 44 × 24 points, 88 × 48 pixels.
  // Only the fill's 60 × 20 pixels grown by the kernel's reach (9) and a pixel are kept as the texture.
  EXPECT_EQ(tiles[0].x, 3);
  EXPECT_EQ(tiles[0].y, 13);
  EXPECT_EQ(tiles[0].core, (draw::Rect{0, 0, 88, 48}));
  // The fill starts 7 points, or 14 pixels, in: 14 − 9 − 1 = 4, and the size is 60 + 20 = 80 by 20
  // + 20 = 40.
  EXPECT_EQ(tiles[0].drawn, (draw::Rect{4, 4, 80, 40}));
  EXPECT_EQ(tiles[0].tex->width(), 80);
  EXPECT_EQ(tiles[0].tex->height(), 40);
  EXPECT_TRUE(probeOf(renderer).tiles().cache().contains("t|A|1.5"));

  auto again = probeOf(renderer).tiles().tilesFor(sprite, 1.5, 2);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(again[0].tex, tiles[0].tex);
  probeOf(renderer).tiles().tilesFor(sprite, 2, 2);  // another sigma is another tile
  EXPECT_EQ(draws, 2);
  // Three calls make three lookups, each counted once, as a hit or as a miss.
  EXPECT_EQ(probeOf(renderer).tiles().cache().hits() + probeOf(renderer).tiles().cache().misses(), 3);

  // The blurred fill: solid inside, half at its edge, dark beyond the glow.
  auto bytes = tiles[0].tex->readBytes();
  // At a pixel of the strip.
  auto alpha = [&](int x, int y) { return bytes[static_cast<std::size_t>(((y - 4) * 80 + x - 4) * 4 + 3)]; };
  EXPECT_EQ(alpha(44, 24), 255);
  // The left edge of the fill lies between pixels 13 and 14 (7 points in): half-way up there.
  EXPECT_LT(alpha(13, 24), 128);
  EXPECT_GT(alpha(14, 24), 128);
  EXPECT_NEAR((alpha(13, 24) + alpha(14, 24)) / 2.0, 128, 3);
  // Pixel 4 lies 10 pixels before the first filled one, 14, and the kernel reaches 9, so nothing
  // arrives there.
  EXPECT_EQ(alpha(4, 24), 0);
  // The fill's middle is the corner between these two pixels, so they mirror each other and must
  // match exactly.
  EXPECT_EQ(alpha(44, 24), alpha(43, 23));
}

TEST_F(GpuRenderer, EmptySpritesGiveNoTilesAndAreCached) {
  Renderer renderer(sShared, 100, 100, 1);
  int draws = 0;
  auto sprite = filledSprite("t|empty", {}, &draws);
  EXPECT_TRUE(probeOf(renderer).tiles().tilesFor(sprite, 0, 0).empty());
  EXPECT_TRUE(probeOf(renderer).tiles().tilesFor(sprite, 0, 0).empty());
  EXPECT_EQ(draws, 0);
  // The empty result is kept as an entry too, so a sprite without ink is not worked out anew on
  // the second call.
  EXPECT_EQ(probeOf(renderer).tiles().cache().size(), 1u);
  EXPECT_TRUE(probeOf(renderer).tiles().cache().contains("t|empty|0.0"));
}

TEST_F(GpuRenderer, WideSpritesAreCutIntoStripsThatShareTheirMargins) {
  Renderer renderer(sShared, 100, 100, 1);
  // sigma 2 at scale 1: pad 8; pitch 0 grows the box by 6 on each side to 10000 pixels.
  auto tiles = probeOf(renderer).tiles().tilesFor(filledSprite("t|wide", {0, 0, 9988, 2}, nullptr), 2, 0);
  // The first strip is its core of 8176 plus a pad of 8 on the right. The second starts a pad
  // before the seam, at 8168, and holds the remaining 1832 pixels, 8 of them margin.
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].tex->width(), 8184);
  EXPECT_EQ(tiles[0].core, (draw::Rect{0, 0, 8176, 14}));
  EXPECT_EQ(tiles[0].x, -6);
  EXPECT_EQ(tiles[1].tex->width(), 1832);
  EXPECT_EQ(tiles[1].x, 8168 - 6);
  EXPECT_EQ(tiles[1].core, (draw::Rect{8, 0, 1824, 14}));
  // Where the strips join, both saw the same ink: the seam matches.
  auto first = tiles[0].tex->readBytes(), second = tiles[1].tex->readBytes();
  // Both indices mean pixel 8175 of the whole sprite, since 8168 + 7 = 8175: the last core pixel
  // of the first strip and the last margin pixel of the second.
  EXPECT_EQ(first[static_cast<std::size_t>((7 * 8184 + 8175) * 4 + 3)],
            second[static_cast<std::size_t>((7 * 1832 + 7) * 4 + 3)]);
}

TEST_F(GpuRenderer, TheCacheDropsTheLeastRecentlyUsed) {
  Renderer renderer(sShared, 50, 50, 1);
  auto sprite = [](int i) { return filledSprite("t|" + std::to_string(i), {0, 0, 4, 4}, nullptr); };
  for (int i = 0; i < 32; ++i) probeOf(renderer).tiles().tilesFor(sprite(i), 1, 1);
  probeOf(renderer).tiles().tilesFor(sprite(0), 1, 1);  // 0 is used again, so 1 is now the oldest
  EXPECT_EQ(probeOf(renderer).tiles().cache().size(), 32u);
  // The cache holds at most 32 sprites here, so the 33rd pushes out one entry: 1, because 0 was
  // looked up after it.
  probeOf(renderer).tiles().tilesFor(sprite(32), 1, 1);
  EXPECT_EQ(probeOf(renderer).tiles().cache().size(), 32u);
  EXPECT_FALSE(probeOf(renderer).tiles().cache().contains("t|1|1.0"));
  EXPECT_TRUE(probeOf(renderer).tiles().cache().contains("t|0|1.0"));
  EXPECT_TRUE(probeOf(renderer).tiles().cache().contains("t|32|1.0"));
}

// One lit texel blurred by both forms of the glow blur spreads by the kernel's weights.
TEST_F(GpuRenderer, GlowBlurSpreadsByTheKernelInBothForms) {
  for (float sigma : {1.0f, 5.0f}) {
    SCOPED_TRACE(sigma);
    Renderer renderer(sShared, 128, 128, 1);  // half targets 64 × 64
    auto kernel = GlowPasses::gaussTaps(sigma);
    // blur takes no sigma of its own; it works with the bloom set here, so this has to come first.
    probeOf(renderer).glow().setBloom(GlowPasses::Bloom{sigma, kernel});
    std::vector<std::uint8_t> pixels(64 * 64 * 4, 0);
    for (int c = 0; c < 4; ++c) pixels[static_cast<std::size_t>((30 * 64 + 20) * 4 + c)] = 255;
    auto cb = sShared->queue->commandBuffer();
    ASSERT_TRUE(probeOf(renderer).changeTargets().halfLayersMade(*sShared->device, *cb, false));
    probeOf(renderer).targets().textHalf->replace(pixels.data(), 64 * 4);
    ASSERT_TRUE(probeOf(renderer).changeTargets().effectLayersMade(*sShared->device, *cb));
    // The result goes to the floating-point effect layer. At sigma 5 the centre is only about
    // 0.0064, and the steps of an 8-bit target, about 0.004, would be coarser than the tolerance.
    probeOf(renderer).glow().blur(*cb, probeOf(renderer).targets().textHalf,
                                  probeOf(renderer).targets().effectLayer);
    finish(cb);
    auto out = probeOf(renderer).targets().effectLayer->readFloats();
    auto at = [&](int x, int y) { return out[static_cast<std::size_t>((y * 64 + x) * 4 + 3)]; };
    // The blur runs along one axis and then the other, so a texel gets the product of its two
    // weights: at sigma 1 the centre has 0.399 × 0.399 = 0.159.
    EXPECT_NEAR(at(20, 30), kernel.w[0] * kernel.w[0], 2e-3f);
    EXPECT_NEAR(at(21, 30), kernel.w[0] * kernel.w[1], 2e-3f);
    EXPECT_NEAR(at(20, 32), kernel.w[0] * kernel.w[2], 2e-3f);
    // Three texels off along the diagonal to either side: a kernel shifted by a fraction of a
    // texel would make these differ.
    EXPECT_NEAR(at(17, 27), at(23, 33), 1e-3f);
  }
}

TEST_F(GpuRenderer, GlowBlurWithABoxTouchesOnlyItsTiles) {
  Renderer renderer(sShared, 256, 256, 1);  // half targets 128 × 128, k = 2
  probeOf(renderer).glow().setBloom(GlowPasses::Bloom{1, GlowPasses::gaussTaps(1)});
  std::vector<std::uint8_t> white(128 * 128 * 4, 255);
  auto cb = sShared->queue->commandBuffer();
  ASSERT_TRUE(probeOf(renderer).changeTargets().halfLayersMade(*sShared->device, *cb, false));
  probeOf(renderer).targets().textHalf->replace(white.data(), 128 * 4);
  // Red marks what the blur leaves alone, as blurred white would raise green and blue. The clear
  // is recorded before the blurs, so it cannot wipe what they draw.
  clearTextures(*cb, {probeOf(renderer).changeTargets().textGlowMade(*sShared->device, *cb)}, {1, 0, 0, 1});
  probeOf(renderer).glow().blur(*cb, probeOf(renderer).targets().textHalf,
                                probeOf(renderer).targets().textGlow,
                                std::array<float, 4>{1e9f, 1e9f, -1e9f, -1e9f});  // empty
  // The box is given in full-size pixels, left, top, right, bottom; 300 is past the 256 pixels of
  // the view.
  probeOf(renderer).glow().blur(*cb, probeOf(renderer).targets().textHalf,
                                probeOf(renderer).targets().textGlow,
                                std::array<float, 4>{300, 10, 400, 20});  // outside
  finish(cb);
  auto red = probeOf(renderer).targets().textGlow->readBytes();
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[3 * 4 + 1], 0);

  auto second = sShared->queue->commandBuffer();
  // Full-size pixels 0…20 by 0…20 are target pixels 0…10: the first tile (16 × 32) only.
  probeOf(renderer).glow().blur(*second, probeOf(renderer).targets().textHalf,
                                probeOf(renderer).targets().textGlow, std::array<float, 4>{0, 0, 20, 20});
  finish(second);
  auto bytes = probeOf(renderer).targets().textGlow->readBytes();
  auto pixel = [&](int x, int y) {
    return std::vector<std::uint8_t>(bytes.begin() + (y * 128 + x) * 4,
                                     bytes.begin() + (y * 128 + x) * 4 + 4);
  };
  EXPECT_EQ(pixel(8, 8), (std::vector<std::uint8_t>{255, 255, 255, 255}));
  // The tile's last pixel is fully white although its kernel reaches 3 pixels beyond the tile, so
  // the tile's border does not cut the blur off.
  EXPECT_EQ(pixel(15, 31), (std::vector<std::uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(16, 8), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(8, 32), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  // At the left edge the three weights on the far side are lost: 1 − 0.3005 leaves about 0.70 of
  // full alpha.
  EXPECT_LT(pixel(0, 8)[3], 255);  // outside the source reads as zero
}

TEST_F(GpuRenderer, SpritesDrawnOverTheDrawnPartsOfTheirCellsLookTheSame) {
  // A thin streak blurred by 2, as the effects bake them, drawn turned, scaled and at fractions
  // of a pixel into the 96 × 96 effect layer: over the whole cell, then over its drawn part.
  Kind streak;
  streak.l = -1.5;
  streak.t = -20;
  streak.r = 1.5;
  streak.b = 20;
  streak.sharp = 1;
  streak.draw = [](draw::Canvas& canvas) { canvas.fillRect({-1.5, -20, 3, 40}, draw::Color{1, 1, 1, 1}); };
  auto baked = bake({streak}, 2);
  ASSERT_TRUE(baked);
  const auto parts = drawnParts(*baked);
  ASSERT_EQ(parts.size(), 1u);
  // Makes sure that the drawn part is clearly smaller than the cell; otherwise both drawings would
  // cover the same area and prove nothing.
  EXPECT_LT(parts[0][2] * parts[0][3], 0.9f * baked->rects[0][2] * baked->rects[0][3]);
  auto atlas = sShared->texture(*baked->image);

  Renderer renderer(sShared, 192, 192, 1);
  FrameU frame;
  frame.size = {192, 192, 96, 96};
  SpriteU sprite;
  sprite.unit = {1.5f, 1};
  sprite.width = 192;
  sprite.atlas = {static_cast<float>(atlas->width()), static_cast<float>(atlas->height())};
  auto draw = [&](bool within) {
    // The first two numbers are a turn's cosine and sine times a scale: upright, 12 degrees at
    // 1.3, and 60 degrees the other way at 1.
    const std::array<Float4, 3> xfs{Float4{1, 0, 10.25f, 8.5f},
                                    Float4{0.978f * 1.3f, 0.208f * 1.3f, 60.7f, 20.1f},
                                    Float4{0.5f, -0.866f, 40.3f, 90.6f}};
    auto buffer = sShared->device->makeBuffer(xfs.size() * sizeof(InstU));
    auto* out = static_cast<InstU*>(buffer->contents());
    for (std::size_t i = 0; i < xfs.size(); ++i) {
      out[i] = InstU{xfs[i], {0.4f, 0.7f, 1, 0.9f}, baked->rects[0]};
      // The instance is first built for the whole cell and then cut down, so both drawings start
      // from the same placement and colour.
      if (within) out[i] = out[i].within(parts[0]);
    }
    auto cb = sShared->queue->commandBuffer();
    // ASSERT cannot be used in a lambda that returns a value. If making the layer fails, the list
    // is empty, most stays 0 and the check on it fails below.
    if (!probeOf(renderer).changeTargets().effectLayersMade(*sShared->device, *cb))
      return std::vector<float>{};
    // Both drawings go into the same layer, so the second has to start from a cleared one or the
    // first would show through.
    auto encoder = cb->render(clearedPass(probeOf(renderer).targets().effectLayer, FRESH));
    encoder.setPipeline(*sShared->sprite);
    encoder.setVertexBuffer(0, *buffer, 0);
    encoder.setVertexBytes(1, sprite);
    encoder.setVertexBytes(2, frame);
    encoder.setFragmentTexture(0, *atlas);
    encoder.drawStrip(4, static_cast<int>(xfs.size()));
    encoder.end();
    finish(cb);
    return probeOf(renderer).targets().effectLayer->readFloats();
  };
  const auto whole = draw(false), part = draw(true);
  ASSERT_EQ(whole.size(), part.size());
  float most = 0, worst = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    most = std::max(most, whole[i]);
    worst = std::max(worst, std::fabs(whole[i] - part[i]));
  }
  // Two blank layers would agree perfectly, so something bright must have been drawn before the
  // difference counts.
  EXPECT_GT(most, 0.3f);
  EXPECT_LT(worst, 2e-3f);
}

}  // namespace
}  // namespace marquo
