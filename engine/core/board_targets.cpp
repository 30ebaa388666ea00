/*
 * Allocates a board's render targets and hands them to the passes that draw. The constructor fixes
 * the sizes and makes the few targets present from the start, which the caller clears through the
 * list it gets back. The others sit in empty slots until a pass asks for one. Most requests then
 * compare the slot's size, make a texture if needed and record its clear on the caller's command
 * buffer, so they must come before the passes that use it.
 */
#include "engine/core/board_targets.h"

#include <algorithm>

namespace marquo {
namespace {

// Halving rounds down but stops at 1, so a side of 1 still gives a texture that can be made.
int halfOf(int side) {
  return std::max(1, side / 2);
}
int thirtySecondOf(int side) {
  return std::max(1, side / 32);
}

// `target`, made at `size` in `format` and cleared on `cb` when it is not made yet at that size.
const std::shared_ptr<gpu::Texture>& madeAt(std::shared_ptr<gpu::Texture>& target, std::pair<int, int> size,
                                            gpu::PixelFormat format, gpu::Device& device,
                                            gpu::CommandBuffer& cb) {
  // Only the size is compared, so a slot must be asked for in the same format every time. A
  // refused texture leaves the slot null, and the next call tries again.
  if (!target || target->width() != size.first || target->height() != size.second) {
    target = device.makeTexture(size.first, size.second, format);
    if (target) clearTextures(cb, {target}, FRESH);
  }
  return target;
}

}  // namespace

gpu::RenderPass clearedPass(const std::shared_ptr<gpu::Texture>& texture, gpu::Color colour) {
  return {{gpu::ColorAttachment(texture, gpu::LoadAction::Clear, colour)}};
}

void clearTextures(gpu::CommandBuffer& cb, const std::vector<std::shared_ptr<gpu::Texture>>& textures,
                   gpu::Color colour) {
  // Each pass draws nothing: its load action does the clearing.
  for (const auto& texture : textures) cb.render(clearedPass(texture, colour)).end();
}

BoardTargets::BoardTargets(gpu::Device& device, std::pair<int, int> size) : full(size) {
  const int hw = halfOf(full.first), hh = halfOf(full.second);
  // A 1920 × 1080 board gets 60 × 33 here, as 33.75 rounds down.
  const int sw = thirtySecondOf(full.first), sh = thirtySecondOf(full.second);
  using gpu::PixelFormat;
  textMargin = hw / 2;
  // Scaled by the true ratio, since halving rounds down: 1001 pixels give 500 columns, a margin of
  // 250 and a left edge of −500.5, not −500.
  textLeft = -static_cast<float>(textMargin) * static_cast<float>(full.first) / static_cast<float>(hw);
  half = {hw, hh};
  textLayer = device.makeTexture(hw + 2 * textMargin, hh, PixelFormat::RGBA8);
  skyHalf = device.makeTexture(sw, sh, PixelFormat::RGBA16F);
  skyLight = device.makeTexture(sw, sh, PixelFormat::RGBA16F);
}

std::vector<std::shared_ptr<gpu::Texture>> BoardTargets::made() const {
  // A target added to the constructor belongs here too, or it is never cleared.
  return {textLayer, skyHalf, skyLight};
}

std::shared_ptr<gpu::Texture> BoardTargets::dotField(std::shared_ptr<gpu::Texture>& field,
                                                     const Placement& at, gpu::Device& device,
                                                     gpu::CommandBuffer& cb) {
  // Tested before the casts to int, and negated so that a NaN count would fail as well.
  if (!(at.columns >= 1 && at.rows >= 1 && at.columns <= 65536 && at.rows <= 65536)) return field = nullptr;
  const int columns = static_cast<int>(at.columns), rows = static_cast<int>(at.rows);
  if (!field || field->width() != columns || field->height() != rows) {
    field = device.makeTexture(columns, rows, gpu::PixelFormat::RGBA16F);
    if (field) clearTextures(cb, {field}, FRESH);
  }
  return field;
}

bool BoardTargets::effectLayersMade(gpu::Device& device, gpu::CommandBuffer& cb) {
  return madeAt(effectLayer, half, gpu::PixelFormat::RGBA16F, device, cb) != nullptr;
}

bool BoardTargets::halfLayersMade(gpu::Device& device, gpu::CommandBuffer& cb, bool effect) {
  // If the effect's texture is refused, the text's stays in its slot and the next call retries
  // only the missing one.
  return madeAt(textHalf, half, gpu::PixelFormat::RGBA8, device, cb) &&
         (!effect || madeAt(effectHalf, half, gpu::PixelFormat::RGBA8, device, cb));
}

bool BoardTargets::rowSumsMade(gpu::Device& device, gpu::CommandBuffer& cb, int rows, bool effect) {
  const std::pair<int, int> size{half.first, std::max(1, rows)};
  return madeAt(textRows, size, gpu::PixelFormat::RGBA8, device, cb) &&
         (!effect || madeAt(effectRows, size, gpu::PixelFormat::RGBA8, device, cb));
}

const std::shared_ptr<gpu::Texture>& BoardTargets::textGlowMade(gpu::Device& device, gpu::CommandBuffer& cb) {
  return madeAt(textGlow, half, gpu::PixelFormat::RGBA8, device, cb);
}

const std::shared_ptr<gpu::Texture>& BoardTargets::effectGlowMade(gpu::Device& device,
                                                                  gpu::CommandBuffer& cb) {
  return madeAt(effectGlow, half, gpu::PixelFormat::RGBA8, device, cb);
}

// The first choice sticks: a glow made before the effect layer keeps its own texture. Nothing is
// cleared here.
const std::shared_ptr<gpu::Texture>& BoardTargets::wholeGlowMade(gpu::Device& device) {
  // The whole glow is drawn over every texel after the dot pass, the effect layer's last reader
  // in a frame, and the next frame draws the effect layer afresh (cleared, or wholly covered by a
  // field) before anything reads it: the two share one texture of the same size and format.
  if (!wholeGlow)
    wholeGlow =
        effectLayer ? effectLayer : device.makeTexture(half.first, half.second, gpu::PixelFormat::RGBA16F);
  return wholeGlow;
}

const std::shared_ptr<gpu::Texture>& BoardTargets::blurMiddleMade(gpu::Device& device,
                                                                  gpu::CommandBuffer& cb) {
  return madeAt(blurMiddle, half, gpu::PixelFormat::RGBA16F, device, cb);
}

}  // namespace marquo
