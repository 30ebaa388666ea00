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

  // The size is the one the child window was given: asking the surface would cost a round trip
  // to the X server for every query, several a frame, even for frames that draw nothing.
  double width() const override { return mSize.first; }
  double height() const override { return mSize.second; }
  std::pair<int, int> drawableSize() const override { return mSize; }
  std::optional<double> windowScale() const override { return 1.0; }
  std::shared_ptr<gpu::Texture> currentDrawable() override { return mSurface->currentDrawable(); }
  std::shared_ptr<gpu::Texture> currentBandedDrawable() override { return mSurface->currentBandedDrawable(); }
  void present(const std::shared_ptr<gpu::Texture>& drawable) override { mSurface->present(drawable); }

 private:
  ChildWindowView(unsigned long window, std::pair<int, int> size, std::shared_ptr<view::WindowView> surface)
      : mWindow(window), mSize(size), mSurface(std::move(surface)) {}

  unsigned long mWindow;
  std::pair<int, int> mSize;  // pixels
  std::shared_ptr<view::WindowView> mSurface;
};

}  // namespace marquo
