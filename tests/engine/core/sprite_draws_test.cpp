#include "engine/core/sprite_draws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/bake.h"
#include "engine/core/renderer.h"
#include "engine/core/renderer_probe.h"
#include "platform/draw/canvas.h"

namespace marquo {
namespace {

// The effect's instances drawn by SpriteDraws against every instance drawn as a quad, into the
// 96 × 96 effect layer of a 192 × 192 board.
class GpuSpriteDraws : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    sShared = Shared::make(gpu::Device::systemDefault(), Resources::of(Bundle(MARQUO_BUNDLE_RESOURCES)));
  }
  static void TearDownTestSuite() { sShared.reset(); }
  void SetUp() override { ASSERT_TRUE(sShared) << "EGL with OpenGL 4.5 and the Shaders resource are needed"; }

  enum class Drawn { AsQuads, BySpriteDraws };
  std::vector<float> draw(const std::vector<InstU>& instances, const SpriteU& sprite,
                          const gpu::Texture& atlas, Drawn drawn) {
    Renderer renderer(sShared, 192, 192, 1);
    FrameU frame;
    frame.size = {192, 192, 96, 96};
    auto buffer = sShared->device->makeBuffer(instances.size() * sizeof(InstU));
    std::copy(instances.begin(), instances.end(), static_cast<InstU*>(buffer->contents()));
    const auto n = static_cast<int>(instances.size());
    auto cb = sShared->queue->commandBuffer();
    if (!probeOf(renderer).changeTargets().effectLayersMade(*sShared->device, *cb)) return {};
    const auto& layer = probeOf(renderer).targets().effectLayer;
    auto encoder = cb->render(clearedPass(layer, FRESH));
    encoder.setVertexBytes(2, frame);
    encoder.setFragmentTexture(0, atlas);
    if (drawn == Drawn::AsQuads) {
      encoder.setPipeline(*sShared->sprite);
      encoder.setVertexBuffer(0, *buffer, 0);
      encoder.setVertexBytes(1, sprite);
      encoder.drawStrip(4, n);
    } else {
      SpriteDraws::encode(encoder, *sShared->sprite, *sShared->spriteDot, *buffer, instances.data(), n,
                          sprite, 192, layer->width());
    }
    encoder.end();
    cb->commit();
    cb->waitUntilCompleted();
    return layer->readFloats();
  }

  static std::shared_ptr<Shared> sShared;
};
std::shared_ptr<Shared> GpuSpriteDraws::sShared;

TEST_P(GpuSpriteDraws, DotsDrawnAsPointsLookAsTheirQuadsUpToTheLayersEdges) {
  // A square kind lit unevenly (its top left quadrant brighter), so that a point read turned or
  // unmirrored shows.
  Kind square{.l = -4, .t = -4, .r = 4, .b = 4, .soft = false, .sharp = 1, .draw = {}};
  square.draw = [](draw::Canvas& canvas) {
    canvas.fillRect({-4, -4, 8, 8}, draw::Color{0.3, 0.3, 0.3, 0.5});
    canvas.fillRect({-4, -4, 4, 4}, draw::Color{1, 1, 1, 1});
    canvas.fillRect({0, 1, 3, 2}, draw::Color{0, 1, 0, 1});
  };
  auto baked = bake({square}, 2);
  ASSERT_TRUE(baked);
  const Float4 cell = baked->rects[0];
  ASSERT_EQ(cell[2], cell[3]);
  auto atlas = sShared->texture(*baked->image);
  SpriteU sprite;
  sprite.unit = {1.5f, 1};
  sprite.flip = GetParam() ? 1 : 0;
  sprite.width = 192;
  sprite.atlas = {static_cast<float>(atlas->width()), static_cast<float>(atlas->height())};

  // A turned quad under the dots, a 13 × 13 grid of dots (the square 6.4 pixels wide, in a cell
  // blurred beyond it) whose outer rows and columns have their centres off the layer (the layer
  // is 128 effect units across), a hidden dot and an unseen one among them, then a turned quad
  // over the dots. The baked square is 16 atlas pixels wide.
  const float scale = 8.56f / 16;
  const float half = scale * cell[2] / 2;
  auto at = [&](double x, double y, Float4 col) {
    return InstU{{scale, 0, static_cast<float>(x) - half, static_cast<float>(y) - half}, col, cell};
  };
  std::vector<InstU> instances{InstU{{2.1f, 1.3f, 40.3f, 20.7f}, {0.2f, 0.4f, 1, 0.8f}, cell}};
  ASSERT_GT(scale * cell[2], 8.56f);
  for (int row = 0; row < 13; ++row)
    for (int column = 0; column < 13; ++column)
      instances.push_back(
          at(-1.63 + column * 10.94, -1.71 + row * 10.95,
             {1, 0.3f + 0.05f * static_cast<float>(column), 0.5f, 0.4f + 0.04f * static_cast<float>(row)}));
  instances[20] = InstU{};
  instances[30].col[3] = 0;
  instances.push_back(InstU{{-1.6f, 2.2f, 90.1f, 50.2f}, {1, 0.8f, 0.1f, 0.7f}, cell});
  const auto n = static_cast<int>(instances.size());

  const double toTarget = SpriteDraws::toTarget(sprite, 192, 96);
  const auto runs = SpriteDraws::pointRuns(instances.data(), n, toTarget);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].from, 1);
  EXPECT_EQ(runs[0].to, n - 1);
  EXPECT_GE(runs[0].margin, 4);
  // Cells 9.6 pixels wide are quads where the device's points are narrower.
  EXPECT_TRUE(SpriteDraws::pointRuns(instances.data(), n, toTarget, 9.5).empty());

  const auto quads = draw(instances, sprite, *atlas, Drawn::AsQuads);
  const auto mixed = draw(instances, sprite, *atlas, Drawn::BySpriteDraws);
  ASSERT_EQ(quads.size(), mixed.size());
  ASSERT_EQ(quads.size(), 96u * 96u * 4u);
  // Every edge of the layer holds the parts of dots whose centres lie off it.
  auto alpha = [&](int x, int y) { return quads[static_cast<std::size_t>(4 * (y * 96 + x) + 3)]; };
  float edges[4] = {0, 0, 0, 0};
  for (int k = 0; k < 96; ++k) {
    edges[0] = std::max(edges[0], alpha(0, k));
    edges[1] = std::max(edges[1], alpha(95, k));
    edges[2] = std::max(edges[2], alpha(k, 0));
    edges[3] = std::max(edges[3], alpha(k, 95));
  }
  for (float edge : edges) EXPECT_GT(edge, 0.05f);
  float worst = 0;
  std::size_t atWorst = 0;
  for (std::size_t i = 0; i < quads.size(); ++i)
    if (const float d = std::fabs(quads[i] - mixed[i]); d > worst) {
      worst = d;
      atWorst = i;
    }
  // Within a step of an 8-bit channel: the point's centre and the quad's corners are placed on the
  // pixel grid each to their own rounding.
  EXPECT_LT(worst, 1 / 255.0f) << "at pixel " << atWorst / 4 % 96 << ", " << atWorst / 4 / 96;
}

INSTANTIATE_TEST_SUITE_P(MirroredOrNot, GpuSpriteDraws, ::testing::Bool());

}  // namespace
}  // namespace marquo
