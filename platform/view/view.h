#pragma once
// A view the engine draws into: a size in points, a drawable texture in pixels, a frame callback
// at a preferred rate, and a present step. Two kinds serve alike: a view on an X11 window (its
// drawable shown in the window through an EGL window surface) and an offscreen view (tests, tools).
//
// Everything runs on the thread that drives the views (the main thread): `tick` is called by a
// `FrameLoop` or by the host's own timer; the delegate's callbacks run inside it.
#include <memory>
#include <optional>
#include <utility>

#include "platform/gpu/gpu.h"

namespace marquo::view {

class View;

// Who draws a view's frames. Called on the view's thread.
class Delegate {
 public:
  virtual ~Delegate() = default;
  // The drawable's pixel size is about to change to width × height.
  virtual void drawableSizeWillChange(View& view, int width, int height) = 0;
  // Draw one frame into the view's current drawable and present it.
  virtual void draw(View& view) = 0;
};

class View {
 public:
  virtual ~View() = default;

  // The view's bounds in points.
  virtual double width() const = 0;
  virtual double height() const = 0;
  // The drawable's size in pixels.
  virtual std::pair<int, int> drawableSize() const = 0;
  // Pixels per point of the window that shows the view; absent for a view without a window.
  virtual std::optional<double> windowScale() const = 0;
  // The texture to draw the next frame into (bgra8 of the drawable size); nothing while no
  // device is set or no drawable can be had.
  virtual std::shared_ptr<gpu::Texture> currentDrawable() = 0;
  // The texture to draw the next frame into in one pass over every pixel: for a window shown
  // through shared memory, a target drawn band by band (gpu::Bands) and shown as it is drawn,
  // with no texture of the whole window; the current drawable elsewhere.
  virtual std::shared_ptr<gpu::Texture> currentBandedDrawable() { return currentDrawable(); }
  // Shows a drawn frame. Call after the frame's command buffer is committed.
  virtual void present(const std::shared_ptr<gpu::Texture>& drawable) = 0;

  // Set by whoever attaches the view (the engine). `delegate` is not owned; the attacher clears
  // it before it goes away.
  std::shared_ptr<gpu::Device> device;
  gpu::PixelFormat colorPixelFormat = gpu::PixelFormat::BGRA8;
  bool framebufferOnly = true;
  Delegate* delegate = nullptr;
  int preferredFramesPerSecond = 60;
  bool paused = false;

  // One beat of the view's frame clock at `now` (monotonic seconds): when the view is not
  // paused, has a delegate, and a frame interval has passed since its last frame, draws a
  // frame. True when it drew.
  bool tick(double now);
  // Draws a frame now, whatever the time: tells the delegate first when the drawable size
  // changed since the last frame. Does nothing while paused or without a delegate.
  void frame();

 protected:
  // Tells the delegate of a new drawable size at once (a view that is resized by its owner).
  void sizeWillChange(int width, int height);

 private:
  std::optional<std::pair<int, int>> mLastSize;
  std::optional<double> mLastFrame;
};

}  // namespace marquo::view
