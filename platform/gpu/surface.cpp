#include "platform/gpu/surface.h"

#include "platform/gpu/device_state.h"
#include "platform/gpu/x11_connection.h"

namespace marquo::gpu {

std::unique_ptr<Surface> Surface::make(const std::shared_ptr<Device>& device, unsigned long x11Window) {
  if (!device || !device->state()->x11Display()) return nullptr;
  auto& state = device->state();
  auto create = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
      eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
  if (!create) return nullptr;
  const EGLint attributes[] = {EGL_RENDER_BUFFER, EGL_BACK_BUFFER, EGL_NONE};
  EGLSurface surface = create(state->display(), state->config(), &x11Window, attributes);
  if (surface == EGL_NO_SURFACE) return nullptr;
  return std::unique_ptr<Surface>(new Surface(device, surface));
}

Surface::Surface(std::shared_ptr<Device> device, void* surface) : mDevice(std::move(device)), mSurface(surface) {}

Surface::~Surface() {
  mDrawable.reset();
  eglDestroySurface(mDevice->state()->display(), static_cast<EGLSurface>(mSurface));
}

int Surface::width() const {
  EGLint value = 0;
  eglQuerySurface(mDevice->state()->display(), static_cast<EGLSurface>(mSurface), EGL_WIDTH, &value);
  return value;
}

int Surface::height() const {
  EGLint value = 0;
  eglQuerySurface(mDevice->state()->display(), static_cast<EGLSurface>(mSurface), EGL_HEIGHT, &value);
  return value;
}

std::shared_ptr<Texture> Surface::drawable(int width, int height) {
  if (!mDrawable || mDrawable->width() != width || mDrawable->height() != height)
    mDrawable = mDevice->makeTexture(width, height, PixelFormat::BGRA8);
  return mDrawable;
}

void Surface::present(const Texture& texture) {
  auto& state = mDevice->state();
  state->bind();
  auto surface = static_cast<EGLSurface>(mSurface);
  if (!eglMakeCurrent(state->display(), surface, surface, state->context())) return;
  eglSwapInterval(state->display(), 0);
  GLuint source = state->framebuffer({texture.glName()});
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  int w = width(), h = height();
  // The window's row 0 is its bottom: the one flip between textures and the screen. A drawable
  // of the window's size is copied pixel for pixel (the cheaper nearest filter gives the same
  // pixels); only a drawable of another size is filtered.
  const bool sameSize = texture.width() == w && texture.height() == h;
  glBlitFramebuffer(0, 0, texture.width(), texture.height(), 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  eglSwapBuffers(state->display(), surface);
  // The swap travels on the device's own X connection; waiting for it there puts the frame on
  // the screen before the caller goes on.
  syncX11(state->x11Display());
  eglMakeCurrent(state->display(), EGL_NO_SURFACE, EGL_NO_SURFACE, state->context());
}

}  // namespace marquo::gpu
