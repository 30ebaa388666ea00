/*
 * Checks the shared GPU resources that the renderers draw with: their pipelines, fixed textures,
 * dither noise and bitmap uploads, and how building them fails. Tests that need the real thing
 * build a fresh instance from the system device and the engine's resource bundle, and stop at once
 * if that yields nothing, since they dereference it next. Two tests draw a small pass and read the
 * target back, so a pixel value shows what the shader sampled. The failure tests capture the log
 * as well, because a missing device and unusable shaders differ only in whether a line is written.
 */
#include "engine/core/shared.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/draw/cairo_canvas.h"
#include "platform/log/log.h"
#include "tests/temporary_folder.h"

namespace marquo {
namespace {

std::shared_ptr<const Resources> bundle() {
  return Resources::of(Bundle(MARQUO_BUNDLE_RESOURCES));
}

// A 4 × 4 target cleared to white, then drawn over by the pass that copies its input, `input`.
std::shared_ptr<gpu::Texture> copiedThroughSkyDown(const Shared& shared, const gpu::Texture& input) {
  auto target = shared.device->makeTexture(4, 4, gpu::PixelFormat::RGBA16F);
  auto cb = shared.queue->commandBuffer();
  // Clearing to white matters: the callers expect zeros, which can then come only from the draw
  // and not from an untouched target.
  auto encoder = cb->render({{gpu::ColorAttachment(target, gpu::LoadAction::Clear, {1, 1, 1, 1})}});
  encoder.setPipeline(*shared.skyDown);
  encoder.setFragmentTexture(0, input);
  encoder.drawTriangle();
  encoder.end();
  cb->commit();
  return target;
}

TEST(GpuShared, BuildsEveryPipelineAndFixedTexture) {
  // The capture must exist before the build, or lines logged while building would be missed.
  log::Capture capture;
  auto shared = Shared::make(gpu::Device::systemDefault(), bundle());
  ASSERT_TRUE(shared);
  EXPECT_TRUE(capture.messages().empty());
  for (const auto* pipeline : {&shared->quad, &shared->downL, &shared->down2, &shared->blurH, &shared->blurV,
                               &shared->dotsT, &shared->dotsT2, &shared->skyDown, &shared->sprite,
                               &shared->field, &shared->composeBGRA, &shared->composeRGBA})
    EXPECT_TRUE(*pipeline);
  EXPECT_TRUE(shared->blurC);
  EXPECT_EQ(shared->composeBGRA->desc().colors, std::vector{gpu::PixelFormat::BGRA8});
  EXPECT_EQ(shared->composeRGBA->desc().colors, std::vector{gpu::PixelFormat::RGBA8});
  EXPECT_EQ(shared->down2->desc().colors.size(), 2u);
  EXPECT_TRUE(shared->quad->desc().blending);
  EXPECT_EQ(shared->dotsT2->desc().colors.size(), 3u);
  EXPECT_FALSE(shared->dotsT2->desc().blending);
  ASSERT_TRUE(shared->emptyImage);
  EXPECT_EQ(shared->emptyImage->width(), 1);
  EXPECT_EQ(shared->emptyImage->pixel(0, 0), (draw::Bitmap::Pixel{0, 0, 0, 0}));
}

// Every pipeline is known to build once made, but holds a linked program only from its first
// draw: a sign holds the programs of the passes it draws with, not of all of them.
TEST(GpuShared, PipelinesHoldAProgramOnlyFromTheirFirstDraw) {
  auto shared = Shared::make(gpu::Device::systemDefault(), bundle());
  ASSERT_TRUE(shared);
  for (const auto* pipeline : {&shared->quad, &shared->sprite, &shared->field, &shared->skyDown,
                               &shared->dotsT2Lit, &shared->composeBGRA, &shared->composeRGBA})
    EXPECT_FALSE((*pipeline)->linked());
  // One draw through a single pipeline must link that one and leave the others unlinked.
  const auto target = copiedThroughSkyDown(*shared, *shared->empty);
  EXPECT_TRUE(shared->skyDown->linked());
  EXPECT_FALSE(shared->sprite->linked());
  // The drawn pipeline draws what it did when linked at once: the empty input reads as nothing.
  for (float value : target->readFloats()) EXPECT_EQ(value, 0.0f);
}

TEST(GpuShared, WithoutADeviceThereIsNothingAndNoLine) {
  log::Capture capture;
  EXPECT_FALSE(Shared::make(nullptr, bundle()));
  EXPECT_TRUE(capture.messages().empty());
}

// The renderers read the resources of the engine's own bundle, not of the process's.
TEST(GpuShared, CarriesTheResourcesOfItsOwnBundle) {
  testing::TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // The shader source is copied in because the build yields nothing without it; only the zones
  // differ from the engine's own bundle.
  std::filesystem::copy_file(std::filesystem::path(MARQUO_BUNDLE_RESOURCES) / "Shaders.glsl",
                             folder.path() / "Shaders.glsl");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // resources are read.
  std::ofstream(folder.path() / "zones.json", std::ios::binary) << R"({"Test/Here": [10.5, 20.25]})";
  const auto resources = Resources::of(Bundle(folder.path()));
  const auto own = Shared::make(gpu::Device::systemDefault(), resources);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->resources, resources);
  ASSERT_EQ(own->resources->zones().size(), 1u);
  EXPECT_EQ(own->resources->zones().at("Test/Here"), (std::vector<double>{10.5, 20.25}));
}

TEST(GpuShared, UnusableShaderSourceGivesNothingAndOneLine) {
  // The process id keeps test processes running at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() / ("marquo-shared-" + std::to_string(::getpid()));
  struct Case {
    const char* name;
    std::optional<std::string> source;  // absent: no Shaders resource at all
  };
  // The third source is invalid because byte E9 opens a multi-byte UTF-8 sequence and a newline
  // cannot continue it. The last is valid text that defines no shader function.
  const Case cases[] = {
      {"missing", std::nullopt},
      {"syntax error", std::string("#ifdef FRAGMENT\nvoid fCompose() { out0 = ; }\n#endif\n")},
      {"not UTF-8", std::string("// caf\xE9\n")},
      {"entries missing", std::string("// nothing but a comment\n")},
  };
  auto device = gpu::Device::systemDefault();
  // A null device also gives nothing but logs no line, so without this stop each case would fail
  // for an unrelated reason.
  ASSERT_TRUE(device);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so no source is left over from the one before.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (c.source) std::ofstream(folder / "Shaders.glsl", std::ios::binary) << *c.source;
    const auto resources = std::make_shared<const Resources>(Bundle(folder));
    // A new capture per case makes the comparison below mean exactly one line for this build, not
    // a running total.
    log::Capture capture;
    EXPECT_FALSE(Shared::make(device, resources));
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"[MarquoEngine] shaders failed to compile"});
  }
  std::filesystem::remove_all(folder);
}

TEST(GpuShared, DitherNoiseStartsWithTheKnownPixels) {
  auto noise = Shared::ditherNoise();
  ASSERT_EQ(noise.size(), 64u * 64u * 4u);
  // The first two texels, four floats each; the fourth channel is 0.
  const float expected[8] = {-0.7390009f, -0.0507507f, -0.6574606f, 0,
                             -0.0666590f, 0.4286101f,  -0.2641311f, 0};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(noise[static_cast<std::size_t>(i)], expected[i], 1e-6f) << i;
  for (std::size_t i = 0; i < noise.size(); ++i) {
    EXPECT_GE(noise[i], -1.0f);
    EXPECT_LT(noise[i], 1.0f);
  }
  auto shared = Shared::make(gpu::Device::systemDefault(), bundle());
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->dither->format(), gpu::PixelFormat::RGBA32F);
  // Compared without tolerance, as 32-bit float texels hold the generated values unchanged.
  EXPECT_EQ(shared->dither->readFloats(), noise);
}

TEST(GpuShared, EmptySamplesAsTransparentBlackAndImagesUploadPremultiplied) {
  auto shared = Shared::make(gpu::Device::systemDefault(), bundle());
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->empty->readBytes(), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  // Sampled through a pass that copies its input.
  const auto target = copiedThroughSkyDown(*shared, *shared->empty);
  for (float value : target->readFloats()) EXPECT_EQ(value, 0.0f);

  draw::Bitmap image(3, 2);
  {
    draw::CairoCanvas canvas(image);
    // Half-transparent red over the top row only. Premultiplied, red is 1 × 0.5 × 255 = 127.5, so
    // it reads near 128 like alpha; straight colour would read 255.
    canvas.fillRect({0, 0, 3, 1}, draw::Color{1, 0, 0, 0.5});
  }
  auto texture = shared->texture(image);
  ASSERT_EQ(texture->width(), 3);
  ASSERT_EQ(texture->height(), 2);
  auto bytes = texture->readBytes();
  EXPECT_NEAR(bytes[0], 128, 1);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_NEAR(bytes[3], 128, 1);
  // A row is 3 pixels × 4 bytes = 12, so byte 15 is the alpha of the second row's first pixel.
  EXPECT_EQ(bytes[3 * 4 + 3], 0);  // the second row stayed transparent
  // A bitmap without pixels yields the shared empty texture itself, not a new one: the pointers
  // are compared.
  EXPECT_EQ(shared->texture(draw::Bitmap()), shared->empty);
}

}  // namespace
}  // namespace marquo
