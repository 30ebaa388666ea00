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
//   the X server reads from directly. A frame may also be drawn into it band by band (Bands),
//   with no texture of the whole window at all.
// Needs a device made after `Device::useX11Display`. Used on the device's thread.
#include <functional>
#include <memory>
#include <utility>

#include "platform/gpu/gpu.h"

namespace marquo::gpu {

class SharedImage;
struct SharedWindow;

// A frame drawn into a window band by band, through shared memory: each band of rows is drawn
// into a texture of one band, read out into the shared image and shown (the server drawing it
// while the next band is drawn), so that no texture of the whole window is needed. Made by
// Surface::bandedDrawable.
class Bands {
 public:
  ~Bands();
  Bands(const Bands&) = delete;
  Bands& operator=(const Bands&) = delete;

  // Draws one frame and shows it: `drawBand` is called once for each band, top to bottom, with
  // the render pass to draw it in (one attachment holding the band's rows, its pixels loaded,
  // drawn as over the whole frame from the band's top row on). The pass must draw every pixel it
  // is given, and take each pixel's position from its vertex stage (the target size it binds),
  // not from gl_FragCoord nor scissors, which count the band's rows. When it returns, the frame
  // is on the screen. False when the window is gone or its server refused the image: a refusal
  // is learned while the next band is drawn, and no band is drawn after that.
  bool draw(const std::function<void(const RenderPass&)>& drawBand);

 private:
  friend class Surface;
  Bands(std::shared_ptr<SharedWindow> window, std::shared_ptr<Device> device, int width, int height);
  std::shared_ptr<SharedWindow> mWindow;
  std::shared_ptr<Device> mDevice;
  int mWidth;
  int mHeight;
  std::shared_ptr<Texture> mBand;  // one band of the frame, made at the first draw
};

// Draws a pass that sets every pixel of `target` from its position alone: band by band into a
// target drawn in bands (each band shown as it is drawn; false when the window refused it), else
// once, into the target itself (loaded, as every pixel is drawn over).
bool drawOverEveryPixel(const std::shared_ptr<Texture>& target,
                        const std::function<void(const RenderPass&)>& drawPass);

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
  // The target of a frame drawn in one pass over every pixel, bgra8 of the given size, kept while
  // the size stays. Through shared memory it is drawn band by band, through its `bands()`, and
  // shown as it is drawn (presenting it then does nothing more); the drawable where the surface
  // swaps.
  std::shared_ptr<Texture> bandedDrawable(int width, int height);
  // Shows a frame in the window and, when it returns, the frame is on the screen: the drawable
  // as it was drawn, or any other texture copied in (its top row at the top, filtered when its
  // size is not the window's). Call after the frame's command buffer is committed.
  void present(const Texture& texture);

 private:
  friend class Bands;
  Surface(std::shared_ptr<Device> device, unsigned long x11Window);
  bool makeWindowSurface();
  // A bgra8 texture whose pixels software GL keeps in the shared image's byte order (nothing past
  // the device's largest texture).
  static std::shared_ptr<Texture> makeSharedDrawable(Device& device, int width, int height);
  // False when the server refused the image: the surface is then swapped from now on.
  bool presentShared(const Texture& texture);
  // Presented through shared memory no more (the server refused the image): swapped from now on.
  void swapFromNowOn();
  // The same once a frame drawn band by band has met a refusal.
  void swapIfRefused();

  std::shared_ptr<Device> mDevice;
  unsigned long mX11Window;
  std::shared_ptr<void> mSurface;      // the EGL window surface, shared with the window targets
  bool mShared = false;                // presented through shared memory
  std::shared_ptr<SharedWindow> mShm;  // the shared image, kept with the frames drawn band by band
  std::shared_ptr<Texture> mDrawable;
  std::shared_ptr<Texture> mBanded;
  bool mIntervalSet = false;
};

}  // namespace marquo::gpu
