/*
 * Gives a view a texture to draw into instead of a window, keeping the last one presented and a
 * count of presentations.
 */
#include "platform/view/offscreen_view.h"

#include <cmath>

namespace marquo::view {

OffscreenView::OffscreenView(double width, double height, double scale, std::optional<double> windowScale)
    : mWidth(width), mHeight(height), mScale(scale), mWindowScale(windowScale) {}

std::pair<int, int> OffscreenView::drawableSize() const {
  // Size times scale, rounded: 100.4 at scale 2 gives 201 pixels, and a negative product gives 0.
  return {static_cast<int>(std::round(std::max(0.0, mWidth * mScale))),
          static_cast<int>(std::round(std::max(0.0, mHeight * mScale)))};
}

std::shared_ptr<gpu::Texture> OffscreenView::currentDrawable() {
  const auto [w, h] = drawableSize();
  if (!device || w < 1 || h < 1) return nullptr;
  // The texture is reused until the pixel size changes, so a resize takes effect at the next
  // request.
  if (!mDrawable || mDrawable->width() != w || mDrawable->height() != h)
    mDrawable = device->makeTexture(w, h, colorPixelFormat);
  return mDrawable;
}

void OffscreenView::present(const std::shared_ptr<gpu::Texture>& drawable) {
  mLast = drawable;
  ++mPresented;
}

void OffscreenView::resize(double width, double height, double scale) {
  const auto before = drawableSize();
  mWidth = width;
  mHeight = height;
  mScale = scale;
  const auto after = drawableSize();
  // Compared in pixels: going from 100 at scale 2 to 200 at scale 1 reports nothing.
  if (after != before) sizeWillChange(after.first, after.second);
}

}  // namespace marquo::view
