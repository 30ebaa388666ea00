#pragma once
// A view on an X11 window: the frame is drawn straight into the window's back buffer (the
// surface's window target, drawn the right way up by the GPU layer) and presenting swaps it onto
// the screen. The window belongs to the caller; the view follows its size.
#include <memory>

#include "platform/gpu/surface.h"
#include "platform/view/view.h"

namespace marquo::view {

class WindowView : public View {
 public:
  // A view on `x11Window`, drawn with `device` (which must have been made for the window's
  // display, see gpu::Device::useX11Display), at `scale` pixels a point. Nothing when the
  // device cannot present into the window.
  static std::shared_ptr<WindowView> make(std::shared_ptr<gpu::Device> device, unsigned long x11Window,
                                          double scale = 1);

  double width() const override;
  double height() const override;
  std::pair<int, int> drawableSize() const override;
  std::optional<double> windowScale() const override { return mScale; }
  std::shared_ptr<gpu::Texture> currentDrawable() override;
  std::shared_ptr<gpu::Texture> currentBandedDrawable() override;
  void present(const std::shared_ptr<gpu::Texture>& drawable) override;

 private:
  WindowView(std::unique_ptr<gpu::Surface> surface, double scale)
      : mSurface(std::move(surface)), mScale(scale) {}
  std::unique_ptr<gpu::Surface> mSurface;
  double mScale;
};

}  // namespace marquo::view
