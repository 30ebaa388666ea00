// The snow haze field picture, compiled and drawn on the real GPU layer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/effects/effects.h"
#include "platform/gpu/gpu.h"

namespace marquo {
namespace {

std::string read(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A full-target triangle whose fragments draw the haze at their pixel centres, reading the
// field block as the effect fills it.
std::string program() {
  return std::string(R"(
#ifdef VERTEX
void vFull() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(std140, binding = 4) uniform Field {
  ivec2 kindPad; vec2 size; vec4 v0; vec4 v1; vec4 c0; vec4 c1; vec4 c2; vec4 c3; vec4 c4;
} field;
layout(location = 0) out vec4 out0;
)") + read(std::string(MARQUO_BUNDLE_RESOURCES) + "/effects_snow.glsl") + R"(
void fHaze() { out0 = snowHaze(gl_FragCoord.xy, field.size, field.v0, field.c0); }
#endif
)";
}

TEST(GpuSnowHaze, HazeFadesFromTheBottomEdgeUpwards) {
  const auto device = gpu::Device::systemDefault();
  ASSERT_TRUE(device) << "EGL with OpenGL 4.5 is needed";
  std::string error;
  const auto library = device->makeLibrary(program(), &error);
  ASSERT_TRUE(library) << error;
  const auto pipeline = device->makeRenderPipeline(*library, {"vFull", "fHaze", {gpu::PixelFormat::RGBA32F}, false}, &error);
  ASSERT_TRUE(pipeline) << error;

  constexpr int W = 4, H = 32;
  Geo geo;
  geo.w = W;
  geo.h = H;
  const FieldUniforms uniforms = Effects::snow().field(geo, 0, std::nullopt, std::nullopt);
  const auto target = device->makeTexture(W, H, gpu::PixelFormat::RGBA32F);
  const auto queue = device->makeQueue();
  const auto commands = queue->commandBuffer();
  auto encoder = commands->render({{gpu::ColorAttachment(target)}});
  encoder.setPipeline(*pipeline);
  encoder.setFragmentBytes(0, uniforms);
  encoder.drawTriangle();
  encoder.end();
  commands->commit();
  commands->waitUntilCompleted();

  const std::vector<float> pixels = target->readFloats();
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
