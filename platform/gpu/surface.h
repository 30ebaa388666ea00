#pragma once
// A window's surface: the frames of a view are drawn into an offscreen drawable texture (bgra8,
// row 0 at the top like every texture) and presented into an X11 window, where the one flip of
// the layer happens. Needs a device made after `Device::useX11Display`. Used on the device's
// thread.
#include <memory>

#include "platform/gpu/gpu.h"

namespace marquo::gpu {

class Surface {
 public:
  // Nothing when the device is offscreen only or EGL refuses the window.
  static std::unique_ptr<Surface> make(const std::shared_ptr<Device>& device, unsigned long x11Window);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // The window's size in pixels now.
  int width() const;
  int height() const;

  // The texture to draw a frame into, bgra8 of the given size, kept while the size stays.
  std::shared_ptr<Texture> drawable(int width, int height);
  // Shows the texture in the window (its top row at the top) and swaps. Call after the frame's
  // command buffer is committed.
  void present(const Texture& texture);

 private:
  Surface(std::shared_ptr<Device> device, void* surface);
  std::shared_ptr<Device> mDevice;
  void* mSurface;
  std::shared_ptr<Texture> mDrawable;
};

}  // namespace marquo::gpu
