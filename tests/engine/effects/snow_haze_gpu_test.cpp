// The snow haze field picture, compiled and drawn on the real GPU layer.
#include <gtest/gtest.h>

#include "engine/effects/effects.h"
#include "tests/engine/effects/field_gpu.h"

namespace marquo {
namespace {

TEST(GpuSnowHaze, HazeFadesFromTheBottomEdgeUpwards) {
  constexpr int W = 4, H = 32;
  Geo geo;
  geo.w = W;
  geo.h = H;
  const FieldUniforms uniforms = Effects::snow().field(geo, 0, std::nullopt, std::nullopt);
  const std::vector<float> pixels =
      testing::drawField("effects_snow.glsl", "snowHaze(p, field.size, field.v0, field.c0)", uniforms, W, H);
  ASSERT_FALSE(pixels.empty());
  const auto alpha = [&](int x, int y) { return pixels[static_cast<std::size_t>((y * W + x) * 4 + 3)]; };
  const float strength = uniforms.c0[3];
  EXPECT_NEAR(alpha(0, H - 1), strength, 0.01);
  EXPECT_NEAR(alpha(0, 0), strength * 0.3f, 0.01);
  for (int y = 1; y < H; ++y) EXPECT_GE(alpha(1, y), alpha(1, y - 1)) << y;
  // Premultiplied haze colour, the same across a row.
  const std::size_t mid = static_cast<std::size_t>((H / 2 * W + 2) * 4);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(pixels[mid + c], uniforms.c0[c] * pixels[mid + 3], 1e-4);
  EXPECT_EQ(alpha(0, H / 2), alpha(3, H / 2));
}

}  // namespace
}  // namespace marquo
