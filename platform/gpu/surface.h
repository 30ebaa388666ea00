#pragma once
// A window's surface. Frames of a view are drawn into its drawable and presenting shows them in
// the window, in one of two ways:
// - swapped: the drawable is the window's back buffer, a window target that the layer draws
//   with the same coordinates as any texture (row 0 at the top), and presenting swaps it onto
//   the screen: no copy of the frame is made on the way;
// - through shared memory, where the device renders in software (a swap there sends the whole
//   frame over the connection) on a display that shares this machine's memory: the drawable is
//   a texture of the window's size (its memory taken at its first use, not when it is made) and
//   no back buffer is made; presenting reads it, a band of rows at a time, into a small image
//   the X server reads from directly.
// Needs a device made after `Device::useX11Display`. Used on the device's thread.
#include <memory>
#include <utility>

#include "platform/gpu/gpu.h"

namespace marquo::gpu {

class SharedImage;

class Surface {
 public:
  enum class Present {
    Swap,          // always swapped
    SharedMemory,  // through shared memory where it can be, swapped elsewhere
  };
  // Nothing when the device is offscreen only or EGL refuses the window.
  static std::unique_ptr<Surface> make(const std::shared_ptr<Device>& device, unsigned long x11Window,
                                       Present present = Present::SharedMemory);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // The window's size in pixels now, width and height (asked of the server in one round trip
  // when presented through shared memory; 0 × 0 for a window that is gone).
  std::pair<int, int> size() const;

  // The target to draw a frame into, bgra8 of the given size (the window's), kept while the size
  // stays: the window target when swapped.
  std::shared_ptr<Texture> drawable(int width, int height);
  // Shows a frame in the window and, when it returns, the frame is on the screen: the drawable
  // as it was drawn, or any other texture copied in (its top row at the top, filtered when its
  // size is not the window's). Call after the frame's command buffer is committed.
  void present(const Texture& texture);

 private:
  Surface(std::shared_ptr<Device> device, unsigned long x11Window);
  bool makeWindowSurface();
  // The drawable presented through shared memory (nothing past the device's largest texture).
  std::shared_ptr<Texture> makeSharedDrawable(int width, int height);
  // False when the server refused the image: the surface is then swapped from now on.
  bool presentShared(const Texture& texture);

  std::shared_ptr<Device> mDevice;
  unsigned long mX11Window;
  std::shared_ptr<void> mSurface;  // the EGL window surface, shared with the window targets
  bool mShared = false;            // presented through shared memory
  std::unique_ptr<SharedImage> mImage;
  std::shared_ptr<Texture> mDrawable;
  bool mIntervalSet = false;
};

}  // namespace marquo::gpu
