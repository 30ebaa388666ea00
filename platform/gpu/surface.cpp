#include "platform/gpu/surface.h"

#include "platform/gpu/device_state.h"
#include "platform/gpu/x11_connection.h"

namespace marquo::gpu {

std::unique_ptr<Surface> Surface::make(const std::shared_ptr<Device>& device, unsigned long x11Window) {
  if (!device || !device->state()->x11Display()) return nullptr;
  const auto& state = device->state();
  auto create = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
      eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
  if (!create) return nullptr;
  const EGLint attributes[] = {EGL_RENDER_BUFFER, EGL_BACK_BUFFER, EGL_NONE};
  EGLSurface surface = create(state->display(), state->config(), &x11Window, attributes);
  if (surface == EGL_NO_SURFACE) return nullptr;
  // Destroyed once the surface and every window target made from it are gone; the context lets
  // go of it first.
  std::shared_ptr<void> owned(surface, [state](void* made) {
    state->forgetWindow(static_cast<EGLSurface>(made));
    eglDestroySurface(state->display(), static_cast<EGLSurface>(made));
  });
  return std::unique_ptr<Surface>(new Surface(device, std::move(owned)));
}

Surface::Surface(std::shared_ptr<Device> device, std::shared_ptr<void> surface)
    : mDevice(std::move(device)), mSurface(std::move(surface)) {}

Surface::~Surface() = default;

int Surface::width() const {
  EGLint value = 0;
  eglQuerySurface(mDevice->state()->display(), static_cast<EGLSurface>(mSurface.get()), EGL_WIDTH, &value);
  return value;
}

int Surface::height() const {
  EGLint value = 0;
  eglQuerySurface(mDevice->state()->display(), static_cast<EGLSurface>(mSurface.get()), EGL_HEIGHT, &value);
  return value;
}

std::shared_ptr<Texture> Surface::drawable(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  if (!mDrawable || mDrawable->width() != width || mDrawable->height() != height) {
    mDrawable.reset(new Texture(mDevice->state(), 0, width, height, PixelFormat::BGRA8));
    mDrawable->mWindow = mSurface;
  }
  return mDrawable;
}

void Surface::present(const Texture& texture) {
  auto& state = mDevice->state();
  auto surface = static_cast<EGLSurface>(mSurface.get());
  if (!state->bindWindow(surface)) return;
  if (!mIntervalSet) {  // frames go out as they are drawn; the view's clock paces them
    eglSwapInterval(state->display(), 0);
    mIntervalSet = true;
  }
  if (texture.windowSurface() != surface) {
    if (texture.isWindow()) return;  // another window's frame
    state->copyToWindow(texture.glName(), texture.width(), texture.height(), width(), height());
  }
  eglSwapBuffers(state->display(), surface);
  // The swap travels on the device's own X connection; waiting for it there puts the frame on
  // the screen before the caller goes on.
  syncX11(state->x11Display());
}

}  // namespace marquo::gpu
