/*
 * Puts a view on an X11 window by forwarding to one GPU surface; every size is read from that
 * surface when asked, so no resize has to be reported here.
 */
#include "platform/view/window_view.h"

namespace marquo::view {

std::shared_ptr<WindowView> WindowView::make(std::shared_ptr<gpu::Device> device, unsigned long x11Window,
                                             double scale) {
  auto surface = gpu::Surface::make(device, x11Window);
  // Written as `!(scale > 0)` so that NaN is refused along with zero and negatives; `width` and
  // `height` divide by it.
  if (!surface || !(scale > 0)) return nullptr;
  auto view = std::shared_ptr<WindowView>(new WindowView(std::move(surface), scale));
  view->device = std::move(device);
  return view;
}

double WindowView::width() const {
  return mSurface->size().first / mScale;
}
double WindowView::height() const {
  return mSurface->size().second / mScale;
}

std::pair<int, int> WindowView::drawableSize() const {
  return mSurface->size();
}

std::shared_ptr<gpu::Texture> WindowView::currentDrawable() {
  const auto [w, h] = drawableSize();
  // A window with an empty side has no drawable, so the surface is never asked for one.
  if (w < 1 || h < 1) return nullptr;
  return mSurface->drawable(w, h);
}

std::shared_ptr<gpu::Texture> WindowView::currentBandedDrawable() {
  const auto [w, h] = drawableSize();
  if (w < 1 || h < 1) return nullptr;
  return mSurface->bandedDrawable(w, h);
}

void WindowView::present(const std::shared_ptr<gpu::Texture>& drawable) {
  if (drawable) mSurface->present(*drawable);
}

}  // namespace marquo::view
