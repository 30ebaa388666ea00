/*
 * Draws, dispatches and blurs on a real OpenGL device, then checks the pixels, bytes, logs and
 * callbacks that come back. The fixture gives a test its device, queue and shader library. The
 * usual path is to make textures and a pipeline, open a pass on a command buffer, set the pipeline
 * and its inputs, draw, close the pass, commit, and read the target back. Read-backs often follow
 * the commit with no wait, so they also depend on reading after the committed work. Targets are
 * kept to a few pixels where possible, so that expected values can be worked out by hand; the blur
 * tests compare with Gaussian arithmetic instead.
 */
#include "platform/gpu/gpu.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <tuple>
#include <vector>

#include "platform/gpu/device_state.h"
#include "platform/gpu/gaussian_blur.h"

namespace marquo::gpu {
namespace {

// A small library that exercises every binding the layer offers.
constexpr const char* SOURCE = R"(
#ifdef VERTEX
layout(location = 0) out vec2 vUV;
layout(location = 1) flat out vec4 vColour;
void vFull() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
// Instanced unit squares: instance i covers the pixel square at positions[i] of a target whose
// size comes as vertex bytes 1.
struct Square { vec4 at; vec4 colour; };
layout(std430, binding = 0) readonly buffer Squares { Square squares[]; };
layout(std140, binding = 1) uniform Target { vec4 size; } target;
void vSquare() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  vec2 pixel = squares[gl_InstanceID].at.xy + corner;
  vColour = squares[gl_InstanceID].colour;
  gl_Position = vec4(pixel / target.size.xy * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) in vec2 vUV;
layout(location = 1) flat in vec4 vColour;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
layout(std140, binding = 4) uniform Paint { vec4 colour; } paint;
layout(binding = 0) uniform sampler2D source;
void fRows() { out0 = vec4(gl_FragCoord.x, gl_FragCoord.y, 0.0, 1.0); }
void fPaint() { out0 = paint.colour; }
void fCopy() { out0 = texture(source, vUV); }
void fTwo() { out0 = vec4(1.0, 0.0, 0.0, 1.0); out1 = vec4(0.0, 1.0, 0.0, 1.0); }
void fUV() { out0 = vec4(vUV, 0.0, 1.0); }
void fSquare() { out0 = vColour; }
layout(binding = 1, rgba16f) readonly uniform image2D second;
void fImage() { out0 = imageLoad(second, ivec2(gl_FragCoord.xy)); }
#endif
#ifdef COMPUTE
#ifdef ENTRY_kFill
layout(local_size_x = 4, local_size_y = 4) in;
#endif
layout(std430, binding = 0) readonly buffer Fill { vec4 base; } fill;
layout(binding = 1) writeonly uniform image2D target;
void kFill() {
  ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  imageStore(target, p, fill.base + vec4(float(p.x), float(p.y), 0.0, 0.0));
}
#endif
)";

// Holds what the tests share. The objects are made in SetUp, not the constructor, because the
// ASSERT macros need a function that returns void and can stop early.
class GpuDevice : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so tests may use the device, queue and
  // library without checking them for null.
  void SetUp() override {
    device = Device::systemDefault();
    ASSERT_TRUE(device) << "EGL with OpenGL 4.5 is needed";
    queue = device->makeQueue();
    std::string error;
    library = device->makeLibrary(SOURCE, &error);
    ASSERT_TRUE(library) << error;
  }

  // Reports a failed build with its log but still returns the null pointer: ASSERT cannot be used
  // in a function that returns a value. A caller that dereferences the result relies on the build
  // having worked.
  std::shared_ptr<RenderPipeline> pipeline(const char* vertex, const char* fragment,
                                           std::vector<PixelFormat> colors, bool blending = false) {
    std::string error;
    auto made = device->makeRenderPipeline(*library, {vertex, fragment, std::move(colors), blending}, &error);
    EXPECT_TRUE(made) << error;
    return made;
  }

  // The pixel `with` paints over a 1 × 1 target of `format`, handed `colour` (fPaint paints it).
  std::vector<float> paintedPixel(const RenderPipeline& with, PixelFormat format,
                                  std::array<float, 4> colour) {
    auto target = device->makeTexture(1, 1, format);
    auto cb = queue->commandBuffer();
    // The nested braces build a pass description: a list of colour attachments holding one
    // attachment, whose load action and clear colour are left at their defaults.
    auto encoder = cb->render({{{target}}});
    encoder.setPipeline(with);
    // Fragment bytes are numbered from 0 on this side, while the shader declares the Paint block
    // at binding 4. The layer maps one to the other, so changing either number alone would leave
    // fPaint without its colour.
    encoder.setFragmentBytes(0, colour);
    encoder.drawTriangle();
    encoder.end();
    cb->commit();
    cb->waitUntilCompleted();
    // Four floats in R, G, B, A order, as the target has a single pixel.
    return target->readFloats();
  }

  std::shared_ptr<Device> device;
  std::shared_ptr<Queue> queue;
  std::shared_ptr<Library> library;
};

TEST_F(GpuDevice, UploadAndReadBackKeepRowZeroAtTheTop) {
  auto texture = device->makeTexture(2, 3, PixelFormat::RGBA8);
  ASSERT_TRUE(texture);
  // Rows of 12 bytes with a 4-byte gap: the row length is honoured.
  std::vector<std::uint8_t> bytes(3 * 12, 0xEE);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 4; ++c)
        bytes[static_cast<std::size_t>(y * 12 + x * 4 + c)] = static_cast<std::uint8_t>(y * 16 + x * 4 + c);
  // The second argument is the distance between rows in bytes. The rows hold 2 × 4 = 8 bytes of
  // pixels, so the last 4 of each 12 must be skipped. The gap value 0xEE is 238, well above the
  // largest pixel byte, 2 * 16 + 7 = 39, so gap bytes read as pixels would show.
  texture->replace(bytes.data(), 12);
  auto back = texture->readBytes();
  // The read-back is tightly packed: 3 rows of 8 bytes, without the gap of the upload. Byte 7 of
  // row 2 was uploaded from offset 31 and comes back at offset 23, with the value 39 in both
  // places.
  ASSERT_EQ(back.size(), 24u);
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(back[static_cast<std::size_t>(y * 8 + i)], y * 16 + i);
}

TEST_F(GpuDevice, FormatsKeepTheirByteLayouts) {
  auto bgra = device->makeTexture(1, 1, PixelFormat::BGRA8);
  const std::uint8_t blue[4] = {255, 0, 0, 255};  // B, G, R, A
  bgra->replace(blue, 4);
  auto floats = bgra->readFloats();
  // readFloats gives channels in R, G, B, A order whatever the format, while readBytes keeps the
  // order in memory. The same blue pixel is therefore {0, 0, 1, 1} here and starts with 255 below.
  EXPECT_EQ(floats, (std::vector<float>{0, 0, 1, 1}));
  EXPECT_EQ(bgra->readBytes(), (std::vector<std::uint8_t>{255, 0, 0, 255}));

  auto wide = device->makeTexture(1, 1, PixelFormat::RGBA32F);
  // One value is negative and one above 1, so clamping to the range of a normalised format would
  // be caught.
  const float values[4] = {-0.75f, 0.25f, 2.5f, 0};
  wide->replace(values, 16);
  EXPECT_EQ(wide->readFloats(), (std::vector<float>{-0.75f, 0.25f, 2.5f, 0}));
  EXPECT_EQ(wide->readBytes().size(), 16u);

  auto half = device->makeTexture(1, 1, PixelFormat::RGBA16F);
  const std::uint16_t halves[4] = {0x3C00, 0xB800, 0x0000, 0x4000};  // 1, -0.5, 0, 2
  half->replace(halves, 8);
  EXPECT_EQ(half->readFloats(), (std::vector<float>{1, -0.5f, 0, 2}));

  // A size of zero gives a null pointer, not an empty texture.
  EXPECT_FALSE(device->makeTexture(0, 4, PixelFormat::RGBA8));
}

TEST_F(GpuDevice, FragmentRowsCountFromTheTop) {
  auto target = device->makeTexture(4, 3, PixelFormat::RGBA32F);
  // vFull needs no vertex buffer. Vertex ids 0, 1 and 2 give the clip positions (-1, -1), (3, -1)
  // and (-1, 3), one triangle that covers the whole target, so fRows runs for all 12 pixels.
  auto rows = pipeline("vFull", "fRows", {PixelFormat::RGBA32F});
  auto cb = queue->commandBuffer();
  auto encoder = cb->render({{{target}}});
  encoder.setPipeline(*rows);
  encoder.drawTriangle();
  encoder.end();
  cb->commit();
  cb->waitUntilCompleted();
  auto values = target->readFloats();
  // Pixel (x, y) of the read-back, row 0 first, sees gl_FragCoord (x + 0.5, y + 0.5).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_FLOAT_EQ(values[static_cast<std::size_t>((y * 4 + x) * 4)], static_cast<float>(x) + 0.5f);
      EXPECT_FLOAT_EQ(values[static_cast<std::size_t>((y * 4 + x) * 4 + 1)], static_cast<float>(y) + 0.5f);
    }
}

TEST_F(GpuDevice, SampledTexturesAreNotFlipped) {
  auto source = device->makeTexture(1, 2, PixelFormat::RGBA8);
  const std::uint8_t bytes[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // red on top, blue below
  source->replace(bytes, 4);
  // Source and target have the same size, so the pixel centres fall at v = 0.25 and 0.75, exactly
  // on the texel centres. The copy is then exact with either nearest or linear filtering, and only
  // a flip could swap red and blue.
  auto target = device->makeTexture(1, 2, PixelFormat::RGBA8);
  auto copy = pipeline("vFull", "fCopy", {PixelFormat::RGBA8});
  auto cb = queue->commandBuffer();
  auto encoder = cb->render({{{target}}});
  encoder.setPipeline(*copy);
  encoder.setFragmentTexture(0, *source);
  encoder.drawTriangle();
  encoder.end();
  cb->commit();
  EXPECT_EQ(target->readBytes(), std::vector<std::uint8_t>(bytes, bytes + 8));
}

// A fragment texture is also the read-only image of its unit, read texel by texel with rows from
// the top, and as nothing outside itself.
TEST_F(GpuDevice, FragmentTexturesReadAsTheImagesOfTheirUnits) {
  auto source = device->makeTexture(2, 2, PixelFormat::RGBA16F);
  const std::uint16_t halves[16] = {0x3C00, 0, 0, 0x3C00, 0x4000, 0, 0, 0x3C00,   // 1, 2 on top
                                    0x4200, 0, 0, 0x3C00, 0x4400, 0, 0, 0x3C00};  // 3, 4 below
  source->replace(halves, 16);
  // The target is one column wider than the source, so x = 2 loads a texel outside the image. That
  // is where the two zeros in the expected reds come from.
  auto target = device->makeTexture(3, 2, PixelFormat::RGBA32F);
  auto read = pipeline("vFull", "fImage", {PixelFormat::RGBA32F});
  auto cb = queue->commandBuffer();
  auto encoder = cb->render({{{target}}});
  encoder.setPipeline(*read);
  // fImage reads unit 1 only. An RGBA8 texture cannot hold 2, 3 or 4, so reading unit 0 by mistake
  // could not give the expected reds. The pointer is a temporary, gone when this statement ends
  // and before the draw.
  encoder.setFragmentTexture(0, *device->makeTexture(1, 1, PixelFormat::RGBA8));
  encoder.setFragmentTexture(1, *source);
  encoder.drawTriangle();
  encoder.end();
  cb->commit();
  const auto values = target->readFloats();
  std::vector<float> reds;
  for (std::size_t i = 0; i < values.size(); i += 4) reds.push_back(values[i]);
  EXPECT_EQ(reds, (std::vector<float>{1, 2, 0, 3, 4, 0}));
}

TEST_F(GpuDevice, ClearLoadAndPremultipliedBlending) {
  auto target = device->makeTexture(2, 2, PixelFormat::RGBA32F);
  auto over = pipeline("vFull", "fPaint", {PixelFormat::RGBA32F}, true);
  auto cb = queue->commandBuffer();
  // A pass without a draw still has an effect: its load action clears the target to opaque blue,
  // which the next pass loads.
  cb->render({{{target, LoadAction::Clear, {0, 0, 1, 1}}}}).end();
  {
    // There is no end() call in this block. The encoder goes out of scope before the commit, and
    // the test counts on that to close the pass.
    auto encoder = cb->render({{{target, LoadAction::Load}}});
    encoder.setPipeline(*over);
    const float half[4] = {0.5f, 0, 0, 0.5f};
    encoder.setFragmentBytes(0, half);
    encoder.drawTriangle();
  }
  cb->commit();
  auto values = target->readFloats();
  // The source colour is already multiplied by its alpha, so it is added whole and the target is
  // scaled by 1 - 0.5. Red is 0.5 + 0 * 0.5 = 0.5, blue is 0 + 1 * 0.5 = 0.5 and alpha is 0.5 + 1
  // * 0.5 = 1. Multiplying by alpha again would give a red of 0.25.
  EXPECT_EQ(std::vector<float>(values.begin(), values.begin() + 4), (std::vector<float>{0.5f, 0, 0.5f, 1}));

  // Without blending the colour replaces what was there.
  auto replace = pipeline("vFull", "fPaint", {PixelFormat::RGBA32F});
  auto second = queue->commandBuffer();
  {
    auto encoder = second->render({{{target, LoadAction::Load}}});
    encoder.setPipeline(*replace);
    const float half[4] = {0.5f, 0, 0, 0.5f};
    encoder.setFragmentBytes(0, half);
    encoder.drawTriangle();
  }
  second->commit();
  values = target->readFloats();
  EXPECT_EQ(std::vector<float>(values.begin(), values.begin() + 4), (std::vector<float>{0.5f, 0, 0, 0.5f}));
}

// Pipelines of the same entries share their GL program; releasing one, or all of them and
// making the entries again, leaves a pipeline that draws.
TEST_F(GpuDevice, PipelinesOfTheSameEntriesOutliveEachOther) {
  auto paint = [&](const std::shared_ptr<RenderPipeline>& with, PixelFormat format, float red) {
    return paintedPixel(*with, format, {red, 0, 0, 1})[0];
  };
  auto bytes = pipeline("vFull", "fPaint", {PixelFormat::RGBA8});
  auto floats = pipeline("vFull", "fPaint", {PixelFormat::RGBA32F});
  // The first pipeline goes before the second has drawn, so the second must not depend on the
  // first being alive.
  bytes.reset();
  EXPECT_FLOAT_EQ(paint(floats, PixelFormat::RGBA32F, 0.25f), 0.25f);
  // Now no pipeline of these entries is left, and the next one has to get its program without a
  // living pipeline to share it with.
  floats.reset();
  auto again = pipeline("vFull", "fPaint", {PixelFormat::RGBA8});
  EXPECT_NEAR(paint(again, PixelFormat::RGBA8, 1.0f), 1.0f, 1e-6f);
}

// Pipelines made together share the compile of an entry that several name: one that fails
// (no colours, an entry missing) takes nothing from the rest, and those after it still link the
// shared entry and draw.
TEST_F(GpuDevice, PipelinesMadeTogetherAreEachAsMadeAlone) {
  std::string error;
  auto made = device->makeRenderPipelines(*library,
                                          {{"vFull", "fPaint", {PixelFormat::RGBA32F}},
                                           {"vFull", "fTwo", {}},
                                           {"vFull", "fNothing", {PixelFormat::RGBA8}},
                                           {"vFull", "fRows", {PixelFormat::RGBA32F}},
                                           {"vFull", "fPaint", {PixelFormat::RGBA32F}}},
                                          &error);
  // Results keep the order and number of the descriptions, with null where one failed, so an index
  // here means the same as in the list above.
  ASSERT_EQ(made.size(), 5u);
  EXPECT_FALSE(made[1]);
  EXPECT_FALSE(made[2]);
  EXPECT_NE(error.find("fNothing"), std::string::npos) << error;
  for (std::size_t i : {0u, 3u, 4u}) {
    ASSERT_TRUE(made[i]) << i;
    // Making a pipeline does not link it yet; that is left until it is needed for drawing.
    EXPECT_FALSE(made[i]->linked()) << i;
  }
  auto drawn = [&](const RenderPipeline& with) {
    auto target = device->makeTexture(1, 1, PixelFormat::RGBA32F);
    auto cb = queue->commandBuffer();
    auto encoder = cb->render({{{target}}});
    encoder.setPipeline(with);
    const float colour[4] = {0.25f, 0, 0, 1};
    encoder.setFragmentBytes(0, colour);
    encoder.drawTriangle();
    encoder.end();
    cb->commit();
    return target->readFloats();
  };
  // Indices 0 and 4 come from equal descriptions, and both must draw.
  EXPECT_EQ(drawn(*made[0]), (std::vector<float>{0.25f, 0, 0, 1}));
  // The only pixel of a 1 × 1 target has its centre at (0.5, 0.5), which fRows writes out. The
  // colour bound by the lambda is not used by this entry.
  EXPECT_EQ(drawn(*made[3]), (std::vector<float>{0.5f, 0.5f, 0, 1}));
  EXPECT_EQ(drawn(*made[4]), (std::vector<float>{0.25f, 0, 0, 1}));
}

// A pass drawn as over a taller target gives the rows its attachment holds what that target's
// top rows hold: the same viewport, the same inputs at each pixel.
TEST_F(GpuDevice, APassDrawnAsATallerTargetHoldsThatTargetsTopRows) {
  auto uv = pipeline("vFull", "fUV", {PixelFormat::RGBA32F});
  auto drawn = [&](int rows, std::optional<std::pair<int, int>> as) {
    auto target = device->makeTexture(5, rows, PixelFormat::RGBA32F);
    auto cb = queue->commandBuffer();
    // The optional pair is the width and height the pass pretends its target has; nullopt uses the
    // attachment's own size.
    auto encoder = cb->render({{{target}}, as});
    encoder.setPipeline(*uv);
    encoder.drawTriangle();
    encoder.end();
    cb->commit();
    cb->waitUntilCompleted();
    return target->readFloats();
  };
  const std::vector<float> whole = drawn(7, std::nullopt), top = drawn(3, std::pair{5, 7});
  ASSERT_EQ(top.size(), 5u * 3 * 4);
  // The floats are compared exactly. In row 0, v is 0.5 / 7, about 0.071, when drawn as 7 rows,
  // but 0.5 / 3, about 0.167, when drawn as 3. The check after this one shows that the pretended
  // size does make that difference.
  EXPECT_EQ(top, std::vector<float>(whole.begin(), whole.begin() + 5 * 3 * 4));
  EXPECT_NE(top, drawn(3, std::nullopt));
}

TEST_F(GpuDevice, TwoColourAttachments) {
  auto first = device->makeTexture(2, 2, PixelFormat::RGBA8);
  auto second = device->makeTexture(2, 2, PixelFormat::RGBA8);
  auto two = pipeline("vFull", "fTwo", {PixelFormat::RGBA8, PixelFormat::RGBA8});
  auto cb = queue->commandBuffer();
  // Attachments match shader outputs by position: out0 goes to first and out1 to second. The
  // formats given to the pipeline follow the same order.
  auto encoder = cb->render({{{first}, {second}}});
  encoder.setPipeline(*two);
  encoder.drawTriangle();
  encoder.end();
  cb->commit();
  EXPECT_EQ(first->readBytes()[0], 255);
  EXPECT_EQ(first->readBytes()[1], 0);
  EXPECT_EQ(second->readBytes()[0], 0);
  EXPECT_EQ(second->readBytes()[1], 255);
}

TEST_F(GpuDevice, InstancedStripsReadABufferAndVertexBytes) {
  auto target = device->makeTexture(4, 4, PixelFormat::RGBA8);
  auto squares = pipeline("vSquare", "fSquare", {PixelFormat::RGBA8});
  // A Square in the shader is two vec4, 32 bytes, so the buffer holds exactly two. The float array
  // must keep that layout: position padded to four floats, then colour.
  auto buffer = device->makeBuffer(2 * 32);
  const float data[16] = {0, 0, 0, 0, 1, 0, 0, 1,   // a red square at (0, 0)
                          3, 2, 0, 0, 0, 0, 1, 1};  // a blue one at (3, 2)
  std::memcpy(buffer->contents(), data, sizeof data);
  auto cb = queue->commandBuffer();
  auto encoder = cb->render({{{target}}});
  encoder.setPipeline(*squares);
  encoder.setVertexBuffer(0, *buffer, 0);
  const float size[4] = {4, 4, 0, 0};
  encoder.setVertexBytes(1, size);
  // Four vertices and two instances. Vertex ids 0 to 3 give the corners (0, 0), (1, 0), (0, 1) and
  // (1, 1) of a strip. For the blue square x runs from 3 / 4 * 2 - 1 = 0.5 to 1 and y from 0 to
  // 0.5, which is pixel (3, 2) alone.
  encoder.drawStrip(4, 2);
  encoder.end();
  cb->commit();
  auto bytes = target->readBytes();
  auto at = [&](int x, int y) {
    return std::vector<std::uint8_t>(bytes.begin() + (y * 4 + x) * 4, bytes.begin() + (y * 4 + x) * 4 + 4);
  };
  EXPECT_EQ(at(0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(at(3, 2), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  // Neither square covers this pixel, so it shows what the pass started from, transparent black.
  EXPECT_EQ(at(1, 1), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(GpuDevice, ComputeWritesImages) {
  std::string error;
  auto fill = device->makeComputePipeline(*library, "kFill", &error);
  ASSERT_TRUE(fill) << error;
  auto target = device->makeTexture(8, 4, PixelFormat::RGBA32F);
  auto cb = queue->commandBuffer();
  auto encoder = cb->compute();
  encoder.setPipeline(*fill);
  const float base[4] = {10, 20, 0.5f, 1};
  // The shader declares this block as a read-only storage buffer, so bytes set for compute must
  // reach storage bindings, where the fragment bytes above reach a uniform block.
  encoder.setBytes(0, base);
  encoder.setTexture(1, *target);
  encoder.dispatch(2, 1);  // 8 × 4 threads
  encoder.end();
  cb->commit();
  auto values = target->readFloats();
  // Checks the last pixel, (7, 3), which is written only if both groups run at full size: 10 + 7 =
  // 17 in red, 20 + 3 = 23 in green, and the base's 0.5 in blue.
  EXPECT_FLOAT_EQ(values[(3 * 8 + 7) * 4], 17);
  EXPECT_FLOAT_EQ(values[(3 * 8 + 7) * 4 + 1], 23);
  EXPECT_FLOAT_EQ(values[(3 * 8 + 7) * 4 + 2], 0.5f);
}

TEST_F(GpuDevice, CommandBuffersCompleteOnceWithGpuTimes) {
  auto target = device->makeTexture(64, 64, PixelFormat::RGBA8);
  auto cb = queue->commandBuffer();
  EXPECT_EQ(cb->status(), CommandBuffer::Status::Encoding);
  cb->render({{{target}}}).end();
  int calls = 0;
  // The handler captures calls by reference, so the buffer has to complete while that variable is
  // alive; the waits below see to it.
  cb->addCompletedHandler([&](CommandBuffer& done) {
    ++calls;
    EXPECT_EQ(done.status(), CommandBuffer::Status::Completed);
  });
  cb->commit();
  cb->waitUntilCompleted();
  // Waiting again and then polling both meet a buffer that is already done. Neither may run the
  // handler a second time.
  cb->waitUntilCompleted();
  queue->poll();
  EXPECT_EQ(calls, 1);
  EXPECT_GT(cb->gpuStartTime(), 0);
  EXPECT_GE(cb->gpuEndTime(), cb->gpuStartTime());

  // A buffer dropped after commit still completes through the queue.
  int later = 0;
  {
    auto next = queue->commandBuffer();
    next->render({{{target}}}).end();
    next->addCompletedHandler([&](CommandBuffer&) { ++later; });
    next->commit();
  }
  // Buffers complete in commit order: once a later one is done, polling finds the dropped one.
  auto last = queue->commandBuffer();
  // A buffer with no passes can be committed too, and here serves only as a marker behind the
  // dropped one.
  last->commit();
  last->waitUntilCompleted();
  queue->poll();
  EXPECT_EQ(later, 1);
}

TEST_F(GpuDevice, BadSourceGivesNoLibraryAndTheCompilerLog) {
  std::string error;
  // The unknown call sits outside any entry guard, so making the library already fails, and the
  // log has to name the stage it came from.
  EXPECT_FALSE(device->makeLibrary("#ifdef FRAGMENT\nvoid f() { undefinedName(); }\n#endif\n", &error));
  EXPECT_NE(error.find("FRAGMENT"), std::string::npos) << error;
  // A missing entry function makes no pipeline.
  EXPECT_FALSE(device->makeRenderPipeline(*library, {"vFull", "fNothing", {PixelFormat::RGBA8}}, &error));
  EXPECT_FALSE(device->makeComputePipeline(*library, "kNothing", &error));
}

// Each entry is compiled from only what it uses, its program loaded from the binary kept when
// the pipeline was made: it draws after a commit let the compiler go, and again after the
// pipeline let its program go; and a fault in an entry's own code still gives the compiler's log
// at the source's line.
TEST_F(GpuDevice, PipelinesDrawFromTheirBinariesAndEntriesKeepTheirLines) {
  auto paint = pipeline("vFull", "fPaint", {PixelFormat::RGBA32F});
  auto squares = pipeline("vSquare", "fSquare", {PixelFormat::RGBA32F});
  auto painted = [&](float red) { return paintedPixel(*paint, PixelFormat::RGBA32F, {red, 0.5f, 0, 1}); };
  // The first commit lets the compiler go, as the pipelines were made.
  EXPECT_EQ(painted(0.25f), (std::vector<float>{0.25f, 0.5f, 0, 1}));
  // Drops the linked program but not the pipeline. The next draw has to bring the program back,
  // which is why linked() goes from false to true around it.
  paint->release();
  EXPECT_FALSE(paint->linked());
  EXPECT_EQ(painted(0.75f), (std::vector<float>{0.75f, 0.5f, 0, 1}));
  EXPECT_TRUE(paint->linked());
  // A pipeline first drawn after that still reads its blocks.
  auto target = device->makeTexture(2, 1, PixelFormat::RGBA32F);
  auto buffer = device->makeBuffer(32);
  const float square[8] = {1, 0, 0, 0, 0, 1, 0, 1};
  std::memcpy(buffer->contents(), square, sizeof square);
  auto cb = queue->commandBuffer();
  auto encoder = cb->render({{{target}}});
  encoder.setPipeline(*squares);
  encoder.setVertexBuffer(0, *buffer, 0);
  const float size[4] = {2, 1, 0, 0};
  encoder.setVertexBytes(1, size);
  encoder.drawStrip(4);
  encoder.end();
  cb->commit();
  cb->waitUntilCompleted();
  // The one green square covers pixel (1, 0), so pixel 0 stays zero. Losing the binding of either
  // the square buffer or the target size would move the square or lose its colour.
  EXPECT_EQ(target->readFloats(), (std::vector<float>{0, 0, 0, 0, 0, 1, 0, 1}));

  // Line 11 of the source holds the fault, which only its entry compiles, below three lines
  // that its compile leaves out.
  constexpr const char* FAULTY =
      "#ifdef VERTEX\nvoid vFull() { gl_Position = vec4(0.0); }\n#endif\n#ifdef FRAGMENT\n"
      "layout(location = 0) out vec4 out0;\nvoid fFine() {\n  out0 = vec4(1.0);\n}\n"
      "void fFaulty() {\n#ifdef ENTRY_fFaulty\n  out0 = missing;\n#endif\n}\n#endif\n";
  std::string error;
  // The bad line is guarded by ENTRY_fFaulty, which is defined only when that entry is compiled.
  // The library and fFine therefore build, and the fault appears only when a pipeline asks for
  // fFaulty.
  auto faulty = device->makeLibrary(FAULTY, &error);
  ASSERT_TRUE(faulty) << error;
  EXPECT_TRUE(device->makeRenderPipeline(*faulty, {"vFull", "fFine", {PixelFormat::RGBA8}}, &error)) << error;
  EXPECT_FALSE(device->makeRenderPipeline(*faulty, {"vFull", "fFaulty", {PixelFormat::RGBA8}}, &error));
  EXPECT_NE(error.find("FRAGMENT fFaulty"), std::string::npos) << error;
  EXPECT_NE(error.find("0:11("), std::string::npos) << error;
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(GpuDevice, TwoDevicesOnOneThread) {
  auto other = Device::systemDefault();
  ASSERT_TRUE(other);
  auto mine = device->makeTexture(1, 1, PixelFormat::RGBA8);
  auto theirs = other->makeTexture(1, 1, PixelFormat::RGBA8);
  const std::uint8_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  // Uploads and read-backs alternate between the devices. GL calls act on the context current on
  // the thread, so each must reach its own device's context; otherwise a call could hit the
  // other's texture or none.
  mine->replace(a, 4);
  theirs->replace(b, 4);
  EXPECT_EQ(mine->readBytes(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(theirs->readBytes(), (std::vector<std::uint8_t>{5, 6, 7, 8}));
}

// A software device's rasterizer frees a frame's bins (many small blocks) when the frame is
// done and takes as many again for the next: those pages stay in the process, so the second
// frame's blocks are not faulted in anew.
TEST_F(GpuDevice, SmallBlocksFreedAtTheHeapsTopStayForTheNextFrame) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own policy";
#else
  if (!rendersInSoftware()) GTEST_SKIP() << "the heap policy is a software device's";
  // A block of 64 KB is below the default size at which glibc's malloc maps memory separately, so
  // the blocks come from the heap, whose free top can be given back to the system.
  constexpr std::size_t BLOCK = 64 * 1024, BLOCKS = 256;  // 16 MB of bins
  auto faults = [] {
    rusage usage{};
    // RUSAGE_THREAD counts the faults of this thread alone, so the driver's own threads do not
    // disturb the figure.
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
  };
  auto frame = [&] {
    std::vector<void*> blocks;
    const long before = faults();
    for (std::size_t i = 0; i < BLOCKS; ++i) {
      blocks.push_back(std::malloc(BLOCK));
      // Memory from malloc gets its pages only when touched; without this write there would be few
      // faults to count in either frame.
      std::memset(blocks.back(), 1, BLOCK);
    }
    const long faulted = faults() - before;
    // Frees the newest block first, so the free space grows down from the top of the heap, the
    // case in which an allocator may hand pages back.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    return faulted;
  };
  // The first frame has to fault its pages in, so its count is ignored.
  frame();
  // 16 MB in pages of 4096 bytes is 4096 pages, so the second frame must stay below 409 faults.
  // The slack leaves room for a few faults from elsewhere, such as the growing vector.
  const long pages = static_cast<long>(BLOCK * BLOCKS / 4096);
  EXPECT_LT(frame(), pages / 10) << "of " << pages << " pages";
#endif
}

// Adds nothing to the base fixture; it only gives the blur tests a suite name of their own.
class GpuGaussianBlur : public GpuDevice {};

TEST_F(GpuGaussianBlur, SpreadsAPointSymmetricallyAndKeepsItsWeight) {
  // An odd size gives a true centre at (16, 16), with 16 pixels on each side. With a sigma of 2
  // the kernel ends before the border, so no weight is lost and the sum can be expected to be 1.
  constexpr int N = 33;
  auto source = device->makeTexture(N, N, PixelFormat::RGBA32F);
  std::vector<float> pixels(N * N * 4, 0);
  pixels[(16 * N + 16) * 4 + 3] = 1;
  source->replace(pixels.data(), N * 16);
  auto target = device->makeTexture(N, N, PixelFormat::RGBA32F);
  auto blur = GaussianBlur::make(device, 2);
  ASSERT_TRUE(blur);
  auto cb = queue->commandBuffer();
  blur->encode(*cb, source, target);
  cb->commit();
  auto out = target->readFloats();
  auto alpha = [&](int x, int y) { return out[static_cast<std::size_t>((y * N + x) * 4 + 3)]; };
  double total = 0;
  for (int i = 0; i < N * N; ++i) total += static_cast<double>(out[static_cast<std::size_t>(i * 4 + 3)]);
  EXPECT_NEAR(total, 1.0, 1e-3);
  // The peak of a 2D Gaussian is 1 / (2 * pi * sigma²), here about 0.0398 with sigma² = 4. Two
  // pixels away is one sigma, hence the ratio exp(-0.5), about 0.607, further down.
  EXPECT_NEAR(alpha(16, 16), 1.0f / (2 * static_cast<float>(M_PI) * 4), 2e-3f);
  EXPECT_NEAR(alpha(13, 16), alpha(19, 16), 1e-6f);
  EXPECT_NEAR(alpha(16, 13), alpha(13, 16), 1e-4f);
  EXPECT_NEAR(alpha(16 + 2, 16) / alpha(16, 16), std::exp(-0.5f), 0.02f);
  EXPECT_FLOAT_EQ(alpha(16 + 8, 16), 0);  // beyond 3 sigma
}

TEST_F(GpuGaussianBlur, ReadsZeroOutsideTheSource) {
  auto source = device->makeTexture(16, 16, PixelFormat::RGBA8);
  std::vector<std::uint8_t> white(16 * 16 * 4, 255);
  source->replace(white.data(), 64);
  auto target = device->makeTexture(16, 16, PixelFormat::RGBA8);
  auto blur = GaussianBlur::make(device, 1.5f);
  auto cb = queue->commandBuffer();
  blur->encode(*cb, source, target);
  cb->commit();
  auto out = target->readBytes();
  // Pixel (8, 8) is at least 7 pixels from the borders, beyond 3 sigma = 4.5, so it sees only
  // white and stays at 255.
  EXPECT_EQ(out[(8 * 16 + 8) * 4 + 3], 255);
  // The centre weight at sigma 1.5 is about 0.266, so an edge pixel keeps 0.5 + 0.133 = 0.633 of
  // 255, about 161, inside the range 141 to 165. A corner loses on both axes and keeps about
  // 0.633² = 0.40.
  EXPECT_NEAR(out[(8 * 16 + 0) * 4 + 3], 255 * 0.6, 12);  // half the kernel plus the centre row
  EXPECT_LT(out[3], out[(8 * 16 + 0) * 4 + 3]);           // a corner loses more
  // A sigma of zero makes no blur: the result is null.
  EXPECT_FALSE(GaussianBlur::make(device, 0));
}

// A source taller than one band is blurred band by band; the result must match one blur of
// the whole source (a discrete Gaussian with zero outside), seams included, whether it goes
// into another texture or back into the source.
TEST_F(GpuGaussianBlur, TallSourcesBlurInBandsWithoutSeams) {
  constexpr int W = 2048, H = 600;
  constexpr float SIGMA = 3;
  auto blur = GaussianBlur::make(device, SIGMA);
  ASSERT_TRUE(blur);
  ASSERT_LT(blur->bandRows(W) * 2, H);  // at least three bands
  std::vector<std::uint8_t> pixels(W * H * 4, 0);
  // A fixed seed gives the same noise on each run, and unsigned overflow wraps by definition. The
  // top byte is below 40 in about 40 of 256 cases, so roughly one channel byte in six is 255 and
  // rows differ enough for a wrong seam to show.
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    pixels[i] = (seed >> 24) < 40 ? 255 : 0;
  }

  // The reference stops at the same distance as the blur itself; a different cut-off would change
  // the normalised weights and show up as an error.
  const int r = blur->reach();
  // Only the half from 0 to r is stored, since the kernel is symmetric. Every weight but the
  // centre one therefore counts twice in the total.
  std::vector<float> g(static_cast<std::size_t>(r) + 1);
  float total = 0;
  for (int i = 0; i <= r; ++i) {
    g[static_cast<std::size_t>(i)] = std::exp(-static_cast<float>(i * i) / (2 * SIGMA * SIGMA));
    total += (i == 0 ? 1.0f : 2.0f) * g[static_cast<std::size_t>(i)];
  }
  auto at = [](int x, int y, int c) { return static_cast<std::size_t>((y * W + x) * 4 + c); };
  std::vector<float> rows(pixels.size(), 0), expected(pixels.size(), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int k = -r; k <= r; ++k) {
        // Samples outside are left out but the weights are not rescaled, which is the same as
        // reading zero there.
        if (x + k < 0 || x + k >= W) continue;
        const float w = g[static_cast<std::size_t>(std::abs(k))] / total;
        for (int c = 0; c < 4; ++c) rows[at(x, y, c)] += w * pixels[at(x + k, y, c)];
      }
  // The second pass runs down the columns of the first one's result. A 2D Gaussian splits into
  // these two passes, so each pixel costs 2 * (2r + 1) samples instead of (2r + 1)².
  for (int y = 0; y < H; ++y)
    for (int k = -r; k <= r; ++k) {
      if (y + k < 0 || y + k >= H) continue;
      const float w = g[static_cast<std::size_t>(std::abs(k))] / total;
      for (int x = 0; x < W; ++x)
        for (int c = 0; c < 4; ++c) expected[at(x, y, c)] += w * rows[at(x, y + k, c)];
    }
  // The largest difference from the expected levels (of 255), and the row where it is.
  auto worst = [&](const std::vector<float>& levels) {
    // Row -1 means that no value differed at all.
    std::pair<float, int> most{0, -1};
    for (std::size_t i = 0; i < levels.size(); ++i)
      if (std::abs(levels[i] - expected[i]) > most.first)
        most = {std::abs(levels[i] - expected[i]), static_cast<int>(i / (W * 4))};
    return most;
  };

  auto source = device->makeTexture(W, H, PixelFormat::RGBA8);
  source->replace(pixels.data(), W * 4);
  // A float target keeps the result unrounded, which allows the tight limit of a quarter level.
  auto target = device->makeTexture(W, H, PixelFormat::RGBA32F);
  auto cb = queue->commandBuffer();
  blur->encode(*cb, source, target);
  // This must come after the encode above, because it overwrites the source that one reads. In
  // place, a band also needs unblurred rows from across the seam, which the band before it may
  // already have replaced.
  blur->encode(*cb, source, source);
  cb->commit();
  std::vector<float> levels = target->readFloats();
  // readFloats gives 0 to 1, while the reference was summed from bytes and is in levels of 0 to
  // 255. The bytes read from the source below need no scaling.
  for (float& level : levels) level *= 255;
  auto [error, row] = worst(levels);
  EXPECT_LE(error, 0.25f) << "into another texture, at row " << row;
  const auto bytes = source->readBytes();
  std::tie(error, row) = worst(std::vector<float>(bytes.begin(), bytes.end()));
  // Rounding to 8 bits alone can add half a level, so the limit is 0.5 plus a small margin.
  EXPECT_LE(error, 0.55f) << "in place, at row " << row;  // rounded to whole levels
}

}  // namespace
}  // namespace marquo::gpu
