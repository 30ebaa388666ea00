#include "platform/gpu/surface.h"

#include <algorithm>

#include "platform/gpu/device_state.h"
#include "platform/gpu/x11_connection.h"

namespace marquo::gpu {

namespace {

// Defines the bound texture's image from bytes B, G, R, A: software GL then keeps its pixels in
// that order, the shared image's, so that reading a band out is a plain copy rather than a swap
// of every pixel's red and blue. It draws, samples and reads as any BGRA8 texture.
void defineBGRA(GLuint name, int width, int height) {
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

}  // namespace

void Texture::giveStorage() const {
  mStorageLater = false;
  mDevice->bind();
  defineBGRA(mName, mWidth, mHeight);
}

std::shared_ptr<Texture> Surface::makeSharedDrawable(Device& device, int width, int height) {
  const auto& state = device.state();
  state->bind();
  if (!textureFits(width, height)) return nullptr;
  // The texture is made with a one-pixel image, to learn that the driver takes the layout, and
  // given its whole image at its first use: the frame's passes before the one that draws into
  // it (the text's strips drawn and blurred for a new sign, above all) do not meet its memory.
  GLuint name = 0;
  glGenTextures(1, &name);
  defineBGRA(name, 1, 1);
  glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, 0);
  sampleLinearClamped(name);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return device.makeTexture(width, height, PixelFormat::BGRA8);
  }
  std::shared_ptr<Texture> texture(new Texture(state, name, width, height, PixelFormat::BGRA8));
  texture->mStorageLater = true;
  return texture;
}

// The window presented through shared memory and its image, one band of rows, remade when the
// frame's width or height changes. Kept by the surface and by its drawables drawn band by band.
struct SharedWindow {
  std::shared_ptr<DeviceState> state;
  unsigned long window = 0;
  std::unique_ptr<SharedImage> image;
  bool refused = false;  // the server refused the image with the window still there

  // The image for frames of that size; nothing when the server refuses it.
  SharedImage* imageFor(int width, int height) {
    if (!image || image->width() != width || image->rows() != SharedImage::bandRows(width, height)) {
      image.reset();  // the old segment goes before the new one is made
      image = SharedImage::make(state->x11Display(), window, width, height);
    }
    return image.get();
  }
  // Reads `rows` rows of `from`, from its row `fromRow` down, into the image.
  void read(const Texture& from, int fromRow, int rows) {
    auto [format, type] = transferFormat(PixelFormat::BGRA8);
    const auto bytes = static_cast<std::size_t>(image->width()) * static_cast<std::size_t>(rows) * 4;
    glGetTextureSubImage(from.glName(), 0, 0, fromRow, 0, image->width(), rows, 1, format, type,
                         static_cast<GLsizei>(bytes), image->pixels());
  }
  // Shows the first `rows` rows of the image from the window's row `top` down, in two steps
  // (SharedImage::put and drawn): the caller works while the server draws. On a refusal the
  // image goes, and unless the window has gone too, the surface swaps from now on.
  void put(int top, int rows) { image->put(top, rows); }
  bool drawn() { return image->drawn() || refuse(); }
  // The image refused (or not made): it goes, and unless the window has gone too, the surface
  // swaps from now on. False.
  bool refuse() {
    int width = 0, height = 0;
    refused = windowSize(state->x11Display(), window, width, height);
    image.reset();
    return false;
  }
};

Bands::Bands(std::shared_ptr<SharedWindow> window, std::shared_ptr<Device> device, int width, int height)
    : mWindow(std::move(window)), mDevice(std::move(device)), mWidth(width), mHeight(height) {}

Bands::~Bands() = default;

bool Bands::draw(const std::function<void(const RenderPass&)>& drawBand) {
  SharedWindow& window = *mWindow;
  if (window.refused) return false;
  SharedImage* image = window.imageFor(mWidth, mHeight);
  if (!image) return window.refuse();
  const int rows = image->rows();
  if (!mBand && !(mBand = Surface::makeSharedDrawable(*mDevice, mWidth, rows))) return false;
  // Software GL reads a texture out only once all the work sent before is done, so a band is
  // drawn and read out before the next is drawn into the same texture. The server draws a band
  // from the segment while the next band is drawn: that band's work is sent first, and the
  // segment is written again only once the server is done with it.
  for (int top = 0; top < mHeight; top += rows) {
    drawBand({{ColorAttachment(mBand, LoadAction::Load)}, std::pair{mWidth, mHeight}, top});
    window.state->bind();
    glFlush();
    if (top > 0 && !window.drawn()) return false;  // the band above, put last time round
    const int shown = std::min(rows, mHeight - top);
    window.read(*mBand, 0, shown);
    window.put(top, shown);
  }
  return window.drawn();  // a banded drawable is at least one row high
}

bool drawOverEveryPixel(const std::shared_ptr<Texture>& target,
                        const std::function<void(const RenderPass&)>& drawPass) {
  if (Bands* bands = target->bands()) return bands->draw(drawPass);
  drawPass({{ColorAttachment(target, LoadAction::Load)}});
  return true;
}

std::unique_ptr<Surface> Surface::make(const std::shared_ptr<Device>& device, unsigned long x11Window,
                                       Present present) {
  if (!device || !device->state()->x11Display()) return nullptr;
  const auto& state = device->state();
  std::unique_ptr<Surface> surface(new Surface(device, x11Window));
  if (present == Present::SharedMemory) {
    state->bind();
    int width = 0, height = 0;
    if (rendersInSoftware() && windowSize(state->x11Display(), x11Window, width, height)) {
      auto shm = std::make_shared<SharedWindow>();
      shm->state = state;
      shm->window = x11Window;
      if (shm->imageFor(width, height)) {
        surface->mShm = std::move(shm);
        surface->mShared = true;
      }
    }
  }
  if (!surface->mShared && !surface->makeWindowSurface()) return nullptr;
  return surface;
}

Surface::Surface(std::shared_ptr<Device> device, unsigned long x11Window)
    : mDevice(std::move(device)), mX11Window(x11Window) {}

Surface::~Surface() = default;

bool Surface::makeWindowSurface() {
  const auto& state = mDevice->state();
  auto create = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
      eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
  if (!create) return false;
  const EGLint attributes[] = {EGL_RENDER_BUFFER, EGL_BACK_BUFFER, EGL_NONE};
  EGLSurface surface = create(state->display(), state->config(), &mX11Window, attributes);
  if (surface == EGL_NO_SURFACE) return false;
  // Destroyed once the surface and every window target made from it are gone; the context lets
  // go of it first.
  mSurface.reset(surface, [state](void* made) {
    state->forgetWindow(static_cast<EGLSurface>(made));
    eglDestroySurface(state->display(), static_cast<EGLSurface>(made));
  });
  return true;
}

std::pair<int, int> Surface::size() const {
  int width = 0, height = 0;
  if (!mSurface) {
    windowSize(mDevice->state()->x11Display(), mX11Window, width, height);
    return {width, height};
  }
  const auto display = mDevice->state()->display();
  const auto surface = static_cast<EGLSurface>(mSurface.get());
  eglQuerySurface(display, surface, EGL_WIDTH, &width);
  eglQuerySurface(display, surface, EGL_HEIGHT, &height);
  return {width, height};
}

std::shared_ptr<Texture> Surface::drawable(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  swapIfRefused();
  if (!mDrawable || mDrawable->width() != width || mDrawable->height() != height) {
    if (mSurface) {
      mDrawable.reset(new Texture(mDevice->state(), 0, width, height, PixelFormat::BGRA8));
      mDrawable->mWindow = mSurface;
    } else {
      mDrawable = makeSharedDrawable(*mDevice, width, height);
    }
  }
  return mDrawable;
}

std::shared_ptr<Texture> Surface::bandedDrawable(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  swapIfRefused();
  if (!mShared) return drawable(width, height);
  if (!mBanded || mBanded->width() != width || mBanded->height() != height) {
    mBanded.reset();  // its bands go before the new ones are made
    mDevice->state()->bind();
    if (!textureFits(width, height)) return nullptr;
    mBanded.reset(new Texture(mDevice->state(), 0, width, height, PixelFormat::BGRA8));
    mBanded->mBands.reset(new Bands(mShm, mDevice, width, height));
  }
  return mBanded;
}

void Surface::swapIfRefused() {
  if (mShared && mShm->refused) swapFromNowOn();
}

void Surface::swapFromNowOn() {
  mShared = false;
  mShm.reset();
  mDrawable.reset();
  mBanded.reset();
}

bool Surface::presentShared(const Texture& texture) {
  if (texture.isWindow()) return true;  // another window's frame: not shown
  auto& state = mDevice->state();
  int width = 0, height = 0;
  if (!windowSize(state->x11Display(), mX11Window, width, height)) return false;
  SharedImage* image = mShm->imageFor(width, height);
  if (!image) return false;
  const Texture* shown = &texture;
  if (texture.width() != width || texture.height() != height) {
    auto target = drawable(width, height);
    if (!target) return false;
    state->bind();
    state->copyToWindow(texture.glName(), texture.width(), texture.height(), width, height, target->glName());
    shown = target.get();
  }
  state->bind();
  for (int top = 0; top < height; top += image->rows()) {
    const int rows = std::min(image->rows(), height - top);
    mShm->read(*shown, top, rows);
    mShm->put(top, rows);
    if (!mShm->drawn()) return false;
  }
  return true;
}

void Surface::present(const Texture& texture) {
  auto& state = mDevice->state();
  if (texture.bands()) {
    // Shown band by band as it was drawn; a refusal there makes the surface swap from now on.
    swapIfRefused();
    return;
  }
  if (mShared) {
    if (presentShared(texture)) return;
    // Refused. A window that is gone shows nothing either way (and EGL must not meet it); one
    // that is still there is swapped from now on.
    int width = 0, height = 0;
    if (!windowSize(state->x11Display(), mX11Window, width, height)) return;
    swapFromNowOn();
  }
  if (!mSurface && !makeWindowSurface()) return;
  auto surface = static_cast<EGLSurface>(mSurface.get());
  if (!state->bindWindow(surface)) return;
  if (!mIntervalSet) {  // frames go out as they are drawn; the view's clock paces them
    eglSwapInterval(state->display(), 0);
    mIntervalSet = true;
  }
  if (texture.windowSurface() != surface) {
    if (texture.isWindow()) return;  // another window's frame
    const auto [width, height] = size();
    state->copyToWindow(texture.glName(), texture.width(), texture.height(), width, height);
  }
  eglSwapBuffers(state->display(), surface);
  // The swap travels on the device's own X connection; waiting for it there puts the frame on
  // the screen before the caller goes on.
  syncX11(state->x11Display());
}

}  // namespace marquo::gpu
