#pragma once
// A window's surface: the frames of a view are drawn straight into the window's back buffer, a
// window target that the layer draws with the same coordinates as any texture (row 0 at the
// top), and presenting swaps it onto the screen: no copy of the frame is made on the way. Needs a
// device made after `Device::useX11Display`. Used on the device's thread.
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

  // The window target to draw a frame into, bgra8 of the given size (the window's), kept while
  // the size stays.
  std::shared_ptr<Texture> drawable(int width, int height);
  // Shows a frame in the window and swaps: the window target as it was drawn, or any other
  // texture copied in (its top row at the top, filtered when its size is not the window's).
  // Call after the frame's command buffer is committed.
  void present(const Texture& texture);

 private:
  Surface(std::shared_ptr<Device> device, std::shared_ptr<void> surface);
  std::shared_ptr<Device> mDevice;
  std::shared_ptr<void> mSurface;  // the EGL window surface, shared with the window targets
  std::shared_ptr<Texture> mDrawable;
  bool mIntervalSet = false;
};

}  // namespace marquo::gpu
