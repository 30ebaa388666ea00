#include "engine/core/board_targets.h"

#include <algorithm>

namespace marquo {
namespace {

int halfOf(int side) {
  return std::max(1, side / 2);
}
int thirtySecondOf(int side) {
  return std::max(1, side / 32);
}

// `target`, made at the size of `like` in `format` and cleared on `cb` when it is not made yet.
const std::shared_ptr<gpu::Texture>& madeLike(std::shared_ptr<gpu::Texture>& target, const gpu::Texture& like,
                                              gpu::PixelFormat format, gpu::Device& device,
                                              gpu::CommandBuffer& cb) {
  if (!target) {
    target = device.makeTexture(like.width(), like.height(), format);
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
  for (const auto& texture : textures) cb.render(clearedPass(texture, colour)).end();
}

BoardTargets::BoardTargets(gpu::Device& device, std::pair<int, int> size) : full(size) {
  const int hw = halfOf(full.first), hh = halfOf(full.second);
  const int sw = thirtySecondOf(full.first), sh = thirtySecondOf(full.second);
  using gpu::PixelFormat;
  textMargin = hw / 2;
  textLeft = -static_cast<float>(textMargin) * static_cast<float>(full.first) / static_cast<float>(hw);
  textLayer = device.makeTexture(hw + 2 * textMargin, hh, PixelFormat::RGBA8);
  textHalf = device.makeTexture(hw, hh, PixelFormat::RGBA8);
  skyHalf = device.makeTexture(sw, sh, PixelFormat::RGBA16F);
  skyLight = device.makeTexture(sw, sh, PixelFormat::RGBA16F);
}

std::vector<std::shared_ptr<gpu::Texture>> BoardTargets::made() const {
  return {textLayer, textHalf, skyHalf, skyLight};
}

std::shared_ptr<gpu::Texture> BoardTargets::dotField(std::shared_ptr<gpu::Texture>& field,
                                                     const Placement& at, gpu::Device& device,
                                                     gpu::CommandBuffer& cb) {
  if (!(at.columns >= 1 && at.rows >= 1 && at.columns <= 65536 && at.rows <= 65536)) return field = nullptr;
  const int columns = static_cast<int>(at.columns), rows = static_cast<int>(at.rows);
  if (!field || field->width() != columns || field->height() != rows) {
    field = device.makeTexture(columns, rows, gpu::PixelFormat::RGBA16F);
    if (field) clearTextures(cb, {field}, FRESH);
  }
  return field;
}

bool BoardTargets::effectLayersMade(gpu::Device& device, gpu::CommandBuffer& cb) {
  return madeLike(effectLayer, *textHalf, gpu::PixelFormat::RGBA16F, device, cb) &&
         madeLike(effectHalf, *textHalf, gpu::PixelFormat::RGBA8, device, cb);
}

const std::shared_ptr<gpu::Texture>& BoardTargets::textGlowMade(gpu::Device& device, gpu::CommandBuffer& cb) {
  return madeLike(textGlow, *textHalf, gpu::PixelFormat::RGBA8, device, cb);
}

const std::shared_ptr<gpu::Texture>& BoardTargets::effectGlowMade(gpu::Device& device,
                                                                  gpu::CommandBuffer& cb) {
  return madeLike(effectGlow, *textHalf, gpu::PixelFormat::RGBA8, device, cb);
}

const std::shared_ptr<gpu::Texture>& BoardTargets::wholeGlowMade(gpu::Device& device) {
  // The whole glow is drawn over every texel after the dot pass, the effect layer's last reader
  // in a frame, and the next frame draws the effect layer afresh (cleared, or wholly covered by a
  // field) before anything reads it: the two share one texture of the same size and format.
  if (!wholeGlow)
    wholeGlow = effectLayer
                    ? effectLayer
                    : device.makeTexture(textHalf->width(), textHalf->height(), gpu::PixelFormat::RGBA16F);
  return wholeGlow;
}

const std::shared_ptr<gpu::Texture>& BoardTargets::blurMiddleMade(gpu::Device& device,
                                                                  gpu::CommandBuffer& cb) {
  return madeLike(blurMiddle, *textHalf, gpu::PixelFormat::RGBA16F, device, cb);
}

}  // namespace marquo
