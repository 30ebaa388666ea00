/*
 * Builds the GPU objects that are made once and then shared: the queue, the pipelines and a few
 * small fixed textures. Shared::make reads the shader source, checks that it is UTF-8, compiles it
 * and fills one member per row of the pipeline table, then adds the textures. It hands out either
 * a complete object or null, so fieldOf can dereference its pipelines unchecked. texture turns
 * bitmaps into textures later and falls back on the empty one.
 */
#include "engine/core/shared.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log/log.h"

namespace marquo {

namespace {

// Walks the text one scalar at a time: the lead byte tells how many continuation bytes follow, and
// each of those adds six bits. Empty text passes.
bool isUtf8(std::string_view text) {
  // The smallest scalar that needs 0, 1, 2 or 3 extra bytes. A smaller result is an overlong form:
  // C0 80 decodes to 0, below 0x80, and is refused.
  static constexpr std::uint32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = lead < 0x80           ? 0
                        : (lead >> 5) == 0x6  ? 1
                        : (lead >> 4) == 0xE  ? 2
                        : (lead >> 3) == 0x1E ? 3
                                              : 4;
    // A stray continuation byte or an impossible lead gives 4. The second test refuses a sequence
    // cut off by the end of the text, so the reads of text[i + k] below stay in range.
    if (extra == 4 || text.size() - i <= extra) return false;
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
    // E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
    std::uint32_t scalar = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return false;
      scalar = (scalar << 6) | (next & 0x3Fu);
    }
    if (scalar < SMALLEST[extra] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Gives nothing if the resource is missing, can't be opened, fails while being read or isn't
// UTF-8; the caller treats all of these alike.
std::optional<std::string> readShaders(const Bundle& resources) {
  auto path = resources.find("Shaders", "glsl");
  if (!path) return std::nullopt;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  char chunk[4096];
  // The last, short read sets the stream's fail state but still delivers bytes, hence the test of
  // gcount: 5000 bytes arrive as 4096 and 904, and the next read, with none, ends the loop.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
    text.append(chunk, static_cast<std::size_t>(file.gcount()));
  if (file.bad() || !isUtf8(text)) return std::nullopt;
  return text;
}

// One render pipeline of the shared resources: its member, its entries, the formats of its
// colour attachments and whether it blends.
struct PipelineRow {
  // A pointer to member, so that make can both fill and check the pipelines in a loop over the
  // rows.
  std::shared_ptr<gpu::RenderPipeline> Shared::*field;
  const char* vertex;
  const char* fragment;
  std::vector<gpu::PixelFormat> colors;
  bool blending;
};

// Built on the first call and kept for the life of the process. A pipeline added here is created
// and checked by make without further code.
const std::vector<PipelineRow>& pipelineRows() {
  using gpu::PixelFormat;
  // The text, lit and effect dot fields, drawn in one pass.
  static const std::vector<PixelFormat> DOT_FIELDS{PixelFormat::RGBA16F, PixelFormat::RGBA16F,
                                                   PixelFormat::RGBA16F};
  static const std::vector<PipelineRow> rows = {
      {&Shared::quad, "vQuad", "fQuad", {PixelFormat::RGBA8}, true},
      {&Shared::sprite, "vSprite", "fSprite", {PixelFormat::RGBA16F}, true},
      {&Shared::spriteDot, "vSpriteDot", "fSpriteDot", {PixelFormat::RGBA16F}, true},
      // A field covers the whole effect layer as its ground and replaces what the layer held:
      // blended over the cleared layer it would come out the same, at the cost of a clear and a
      // read of every texel.
      {&Shared::field, "vField", "fField", {PixelFormat::RGBA16F}, false},
      {&Shared::fieldBeams, "vField", "fFieldBeams", {PixelFormat::RGBA16F}, false},
      {&Shared::fieldAurora, "vField", "fFieldAurora", {PixelFormat::RGBA16F}, false},
      {&Shared::fieldSky, "vField", "fFieldSky", {PixelFormat::RGBA16F}, false},
      {&Shared::fieldSnow, "vField", "fFieldSnow", {PixelFormat::RGBA16F}, false},
      {&Shared::downL, "vFullFrame", "fDownL", {PixelFormat::RGBA8}, false},
      {&Shared::down2, "vFullFrame", "fDown2", {PixelFormat::RGBA8, PixelFormat::RGBA8}, false},
      {&Shared::blurH, "vFull", "fBlur", {PixelFormat::RGBA16F}, false},
      {&Shared::blurV, "vFull", "fBlur", {PixelFormat::RGBA8}, false},
      {&Shared::rowsL, "vFullGlow", "fRows", {PixelFormat::RGBA8}, false},
      {&Shared::rows2, "vFullGlow", "fRows2", {PixelFormat::RGBA8, PixelFormat::RGBA8}, false},
      {&Shared::rows2Fx, "vFullGlow", "fRows2Fx", {PixelFormat::RGBA8, PixelFormat::RGBA8}, false},
      {&Shared::glow, "vFullGlow", "fGlow", {PixelFormat::RGBA8}, false},
      {&Shared::glowWhole, "vFullGlow", "fGlowWhole", {PixelFormat::RGBA16F}, false},
      {&Shared::glowWholeFx, "vFullGlow", "fGlowWholeFx", {PixelFormat::RGBA16F}, false},
      {&Shared::whole, "vFullFrame", "fWhole", {PixelFormat::RGBA16F}, false},
      {&Shared::dotsT, "vFullFrame", "fDotsT", {PixelFormat::RGBA16F}, false},
      {&Shared::dotsTPlain, "vFullFrame", "fDotsTPlain", {PixelFormat::RGBA16F}, false},
      {&Shared::dotsT2, "vFullFrame", "fDotsT2", DOT_FIELDS, false},
      {&Shared::dotsT2Lit, "vFullFrame", "fDotsT2Lit", DOT_FIELDS, false},
      {&Shared::dotsT2Plain, "vFullFrame", "fDotsT2Plain", DOT_FIELDS, false},
      {&Shared::dotsT2PlainLit, "vFullFrame", "fDotsT2PlainLit", DOT_FIELDS, false},
      {&Shared::skyDown, "vFull", "fSkyDown", {PixelFormat::RGBA16F}, false},
      {&Shared::composeBGRA, "vFullCompose", "fCompose", {PixelFormat::BGRA8}, false},
      {&Shared::composeRGBA, "vFullCompose", "fCompose", {PixelFormat::RGBA8}, false},
      {&Shared::composeFxBGRA, "vFullCompose", "fComposeFx", {PixelFormat::BGRA8}, false},
      {&Shared::composeFxRGBA, "vFullCompose", "fComposeFx", {PixelFormat::RGBA8}, false},
      {&Shared::composeSkyBGRA, "vFullCompose", "fComposeSky", {PixelFormat::BGRA8}, false},
      {&Shared::composeSkyRGBA, "vFullCompose", "fComposeSky", {PixelFormat::RGBA8}, false},
  };
  return rows;
}

// The empty image and textures and the dither noise.
void makeFixedTextures(Shared& shared, gpu::Device& device) {
  using gpu::PixelFormat;
  shared.emptyImage = std::make_shared<const draw::Bitmap>(1, 1);
  shared.empty = device.makeTexture(1, 1, PixelFormat::RGBA8);
  const std::uint8_t zero[4] = {0, 0, 0, 0};
  // The second argument is the bytes in a row: 4 for one RGBA8 texel, 8 for one RGBA16F texel and
  // 16 for each RGBA32F texel of the dither.
  shared.empty->replace(zero, 4);
  // Read as an image of the dot fields' format where a field is absent (out of its one texel,
  // an image reads as nothing).
  shared.emptyField = device.makeTexture(1, 1, PixelFormat::RGBA16F);
  const std::uint8_t zeroField[8] = {};
  shared.emptyField->replace(zeroField, 8);
  shared.dither = device.makeTexture(Shared::DITHER_SIZE, Shared::DITHER_SIZE, PixelFormat::RGBA32F);
  auto noise = Shared::ditherNoise();
  shared.dither->replace(noise.data(), Shared::DITHER_SIZE * 16);
}

}  // namespace

// Each colour value is the sum of two numbers in [0, 1) less 1, so it lies in [-1, 1) and gathers
// around 0, without a bias to brighter or darker. The seed is fixed, so every call returns the
// same pixels.
std::vector<float> Shared::ditherNoise() {
  // Interleaved gradient noise plus a fixed linear congruential draw per channel.
  const float c2 = 0.06711056f, c0 = 0.00583715f, c3 = 52.9829189f;
  auto fract = [](float v) { return v - std::floor(v); };
  auto n = [&](float a, float b) { return fract(c3 * fract(c2 * a + c0 * b)); };
  std::uint32_t s = 0x9E3779B9u;
  auto draw = [&]() {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
    s = s * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the largest draw is 1 - 2^-24 and rounding can't
    // lift it to 1.
    return static_cast<float>(s >> 8) * 0x1p-24f;
  };
  std::vector<float> pixels;
  pixels.reserve(DITHER_SIZE * DITHER_SIZE * 4);
  for (int y = 0; y < DITHER_SIZE; ++y)
    for (int x = 0; x < DITHER_SIZE; ++x) {
      auto fx = static_cast<float>(x), fy = static_cast<float>(y);
      // The gradient noise is read 37 and 74 pixels further along for the second and third
      // channels, so that the three differ. The draws are taken in sequence, three a pixel, row by
      // row: another loop or channel order would give another pattern.
      pixels.push_back((n(fx, fy) + draw()) - 1.0f);
      pixels.push_back((n(fx + 37, fy + 37) + draw()) - 1.0f);
      pixels.push_back((n(fx + 74, fy + 74) + draw()) - 1.0f);
      pixels.push_back(0.0f);
    }
  return pixels;
}

// Returns null without a device or a queue, and logs before returning null where the shader
// source, the library or a pipeline fails. The resources are dereferenced unchecked and so must
// not be null.
std::shared_ptr<Shared> Shared::make(std::shared_ptr<gpu::Device> device,
                                     std::shared_ptr<const Resources> resources) {
  if (!device) return nullptr;
  auto queue = device->makeQueue();
  if (!queue) return nullptr;

  auto failed = []() -> std::shared_ptr<Shared> {
    log::systemLog("[MarquoEngine] shaders failed to compile", log::Level::Error);
    return nullptr;
  };
  auto source = readShaders(resources->bundle());
  if (!source) return failed();
  auto library = device->makeLibrary(std::move(*source));
  if (!library) return failed();

  auto shared = std::make_shared<Shared>();
  shared->device = device;
  shared->queue = queue;
  shared->blurC = device->makeComputePipeline(*library, "kBlur");
  const std::vector<PipelineRow>& rows = pipelineRows();
  std::vector<gpu::RenderPipelineDesc> descs;
  descs.reserve(rows.size());
  // The descriptions keep the order of the rows, since the results are matched to their members by
  // index alone.
  for (const auto& row : rows) descs.push_back({row.vertex, row.fragment, row.colors, row.blending});
  auto pipelines = device->makeRenderPipelines(*library, descs);
  for (std::size_t i = 0; i < rows.size(); ++i) (*shared).*rows[i].field = std::move(pipelines[i]);
  // A source that compiles but lacks an entry, or whose entries do not link, is as unusable
  // as one that does not compile.
  for (const auto& row : rows)
    if (!((*shared).*row.field)) return failed();
  // The compute pipeline is made apart from the table, so the loop above doesn't cover it.
  if (!shared->blurC) return failed();

  // Comes after the last check, so a failed set of shaders costs no textures.
  makeFixedTextures(*shared, *device);
  shared->resources = std::move(resources);
  return shared;
}

// Any kind outside 1 to 4, 0 and negative ones included, gets the plain field.
const gpu::RenderPipeline& Shared::fieldOf(int kind) const {
  switch (kind) {
    case 1:
      return *fieldBeams;
    case 2:
      return *fieldAurora;
    case 3:
      return *fieldSky;
    case 4:
      return *fieldSnow;
    default:
      return *field;
  }
}

// An empty image or a failed allocation yields the shared empty texture itself, not a copy, so a
// caller must not write into what it gets back.
std::shared_ptr<gpu::Texture> Shared::texture(const draw::Bitmap& image) const {
  if (image.empty()) return empty;
  auto made = device->makeTexture(image.width(), image.height(), gpu::PixelFormat::RGBA8);
  if (!made) return empty;
  made->replace(image.data(), image.stride());
  return made;
}

}  // namespace marquo
