#pragma once
// A view's drawing surface inside the window its host gave it: a child X11 window that fills
// the host's window, drawn by the engine through an EGL window surface. Destroying it destroys
// the child window, so the host's window shows black again.
//
// Main thread only.
#include <memory>

#include "platform/gpu/gpu.h"
#include "platform/view/window_view.h"

namespace marquo {

class ChildWindowView final : public view::View {
 public:
  // A child of `parent` of the parent's size, at one pixel a point. Nothing without an X
  // display, when the parent is not a window, or when the device cannot present into it.
  static std::shared_ptr<ChildWindowView> make(const std::shared_ptr<gpu::Device>& device,
                                               unsigned long parent);
  ~ChildWindowView() override;
  ChildWindowView(const ChildWindowView&) = delete;
  ChildWindowView& operator=(const ChildWindowView&) = delete;

  // Follows the host's window: the child takes the new size in pixels.
  void resize(int width, int height);
  unsigned long window() const { return mWindow; }

  double width() const override { return mSurface->width(); }
  double height() const override { return mSurface->height(); }
  std::pair<int, int> drawableSize() const override { return mSurface->drawableSize(); }
  std::optional<double> windowScale() const override { return 1.0; }
  std::shared_ptr<gpu::Texture> currentDrawable() override { return mSurface->currentDrawable(); }
  void present(const std::shared_ptr<gpu::Texture>& drawable) override { mSurface->present(drawable); }

 private:
  ChildWindowView(unsigned long window, std::shared_ptr<view::WindowView> surface)
      : mWindow(window), mSurface(std::move(surface)) {}

  unsigned long mWindow;
  std::shared_ptr<view::WindowView> mSurface;
};

}  // namespace marquo
