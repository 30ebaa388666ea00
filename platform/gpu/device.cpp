/*
 * Sets up OpenGL through EGL, on an X11 connection or offscreen, and creates the textures,
 * buffers, libraries and pipelines that live in that context. A device is a handle on a shared
 * DeviceState, which its textures, buffers and programs hold too, so the context outlives them
 * all. Work that touches GL binds the state first, and binding also deletes what was released
 * since. Destructors only queue names for that later deletion. Render programs are checked when a
 * pipeline is made, dropped, and loaded again at the first draw.
 */
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gpu/device_state.h"
#include "platform/gpu/gaussian_blur.h"
#include "platform/gpu/shader_source.h"
#include "platform/gpu/x11_connection.h"

namespace marquo::gpu {

namespace {

std::mutex gX11Lock;
// Guarded by gX11Lock. No value means an offscreen device; a value, even an empty one, means X11.
std::optional<std::string> gX11Name;

// Matches whole words in a space-separated list, since one extension's name can be the start of
// another's. Looking for "AB" in "ABC AB", the hit at 0 ends on 'C' and is passed over; the hit at
// 4 starts after a space and ends the list, so it counts. A null list, which EGL gives when it has
// no client extensions, holds nothing.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  std::size_t length = std::strlen(name);
  for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
    bool starts = at == list || at[-1] == ' ';
    bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

// The offscreen display: Mesa's surfaceless platform, else the first EGL device.
EGLDisplay offscreenDisplay(const char* clientExtensions) {
  // A non-null pointer does not prove that EGL supports a platform, so each one is also looked up
  // in the extension list before it is asked for.
  auto getDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) return EGL_NO_DISPLAY;
  if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY) return display;
  }
  if (hasExtension(clientExtensions, "EGL_EXT_platform_device")) {
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (queryDevices && queryDevices(8, devices, &count) && count > 0)
      return getDisplay(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
  }
  return EGL_NO_DISPLAY;
}

}  // namespace

// Affects only later calls of systemDefault; devices already made keep their display.
void Device::useX11Display(std::optional<std::string> name) {
  std::lock_guard lock(gX11Lock);
  gX11Name = std::move(name);
}

// Copies the name under the lock and makes the device outside it, so that slow driver start-up
// never holds up useX11Display. Each call makes a new device with a context of its own.
std::shared_ptr<Device> Device::systemDefault() {
  std::optional<std::string> name;
  {
    std::lock_guard lock(gX11Lock);
    name = gX11Name;
  }
  return make(name);
}

std::shared_ptr<Device> Device::make(const std::optional<std::string>& x11Display) {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  EGLDisplay display = EGL_NO_DISPLAY;
  void* x11 = nullptr;
  {
    if (x11Display) {
      x11 = openX11(x11Display->empty() ? nullptr : x11Display->c_str());
      auto getDisplay =
          reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
      if (!x11 || !getDisplay || !hasExtension(clientExtensions, "EGL_EXT_platform_x11")) {
        closeX11(x11);
        return nullptr;
      }
      display = getDisplay(EGL_PLATFORM_X11_EXT, x11, nullptr);
    } else {
      display = offscreenDisplay(clientExtensions);
    }
  }
  // Captures by reference, so it cleans up whatever has been opened by the time it is called. An
  // offscreen display is not terminated, because other devices may be using it. It serves only
  // until the DeviceState exists; from then on that object's destructor does the closing, and
  // calling this as well would close things twice.
  auto fail = [&]() -> std::shared_ptr<Device> {
    if (x11 && display != EGL_NO_DISPLAY) eglTerminate(display);  // the connection's own display
    closeX11(x11);
    return nullptr;
  };
  if (display == EGL_NO_DISPLAY) return fail();
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return fail();
  // The bound API is per thread and starts as OpenGL ES; without this call eglCreateContext would
  // not make a desktop GL context.
  if (!eglBindAPI(EGL_OPENGL_API)) return fail();

  // Window surfaces need a context made with a window config; offscreen needs none.
  EGLConfig config = nullptr;
  const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
  if (x11 || !hasExtension(displayExtensions, "EGL_KHR_no_config_context")) {
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             x11 ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_NONE};
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count has to be checked too.
    if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) return fail();
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               4,
                               EGL_CONTEXT_MINOR_VERSION,
                               5,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return fail();

  auto state = std::make_shared<DeviceState>(display, config, context, x11);
  if (!state->start()) return nullptr;  // the state closes the context and the connection
  return std::shared_ptr<Device>(new Device(std::move(state)));
}

std::string Device::name() const {
  mState->bind();
  const auto* renderer = glGetString(GL_RENDERER);
  return renderer ? reinterpret_cast<const char*>(renderer) : "";
}

std::shared_ptr<Queue> Device::makeQueue() {
  return std::shared_ptr<Queue>(new Queue(mState));
}

// ---- textures

Texture::Texture(std::shared_ptr<DeviceState> device, unsigned name, int width, int height,
                 PixelFormat format)
    : mDevice(std::move(device)), mName(name), mWidth(width), mHeight(height), mFormat(format) {}

// Can run on any thread, as release only queues the name under a lock. The texture and the cached
// framebuffers that draw into it go at the state's next drain.
Texture::~Texture() {
  mDevice->release(GlObject::Texture, mName);
}

std::shared_ptr<Texture> Device::makeTexture(int width, int height, PixelFormat format) {
  mState->bind();
  // Asks GL for its largest texture size, so it has to come after bind. Zero and negative sizes
  // are refused here as well.
  if (!textureFits(width, height)) return nullptr;
  GLuint name = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &name);
  glTextureStorage2D(name, 1, internalFormat(format), width, height);
  sampleLinearClamped(name);
  // Storage that cannot be allocated shows only as a GL error, so the error flag decides whether
  // the texture is kept.
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return nullptr;
  }
  return std::shared_ptr<Texture>(new Texture(mState, name, width, height, format));
}

// Takes rows from the top down and overwrites the whole image. GL wants the stride in pixels: 1024
// bytes a row is 256 pixels of BGRA8 but 128 of RGBA16F, so bytesPerRow must be a whole number of
// pixels. A stride of 0 makes GL take the rows as tightly packed.
void Texture::replace(const void* bytes, std::size_t bytesPerRow) {
  auto [format, type] = transferFormat(mFormat);
  if (mWindow) {
    // Through a texture of its own, copied in with the flip.
    if (!mDevice->bindWindow(static_cast<EGLSurface>(mWindow.get()))) return;
    GLuint staging = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &staging);
    glTextureStorage2D(staging, 1, internalFormat(mFormat), mWidth, mHeight);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytesPerRow / bytesPerPixel(mFormat)));
    glTextureSubImage2D(staging, 0, 0, 0, mWidth, mHeight, format, type, bytes);
    // The row length is context state: left set, it would skew the next upload that relies on the
    // default.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    mDevice->copyToWindow(staging, mWidth, mHeight, mWidth, mHeight);
    // Deleting the name directly would leave its framebuffer in the state's cache, where a later
    // texture given the same name would find it.
    mDevice->release(GlObject::Texture, staging);  // with the framebuffer made for it
    return;
  }
  mDevice->bind();
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytesPerRow / bytesPerPixel(mFormat)));
  glTextureSubImage2D(glName(), 0, 0, 0, mWidth, mHeight, format, type, bytes);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

namespace {

// Reads a texture, or the back buffer of a window target with its rows turned to run from the
// top, into `out` (`pixelBytes` a pixel).
void readImage(DeviceState& device, const Texture& texture, GLenum format, GLenum type,
               std::size_t pixelBytes, void* out) {
  // Rows are tightly packed, which relies on the pack alignment of 1 set in DeviceState::start.
  const auto rowBytes = static_cast<std::size_t>(texture.width()) * pixelBytes;
  const std::size_t size = rowBytes * static_cast<std::size_t>(texture.height());
  if (!texture.isWindow()) {
    device.bind();
    glGetTextureImage(texture.glName(), 0, format, type, static_cast<GLsizei>(size), out);
    return;
  }
  // If the surface cannot be made current, `out` is left untouched; the callers pass zeroed
  // vectors, so they return zeros.
  if (!device.bindWindow(static_cast<EGLSurface>(texture.windowSurface()))) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glReadnPixels(0, 0, texture.width(), texture.height(), format, type, static_cast<GLsizei>(size), out);
  auto* bytes = static_cast<std::uint8_t*>(out);
  // GL gives the window's bottom row first. Rows are swapped in pairs from the outside in: with 5
  // rows, 0 with 4 and 1 with 3, while row 2 stays.
  for (int top = 0, bottom = texture.height() - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(bytes + static_cast<std::size_t>(top) * rowBytes,
                     bytes + static_cast<std::size_t>(top + 1) * rowBytes,
                     bytes + static_cast<std::size_t>(bottom) * rowBytes);
}

}  // namespace

// Gives pixels in the texture's own layout, so BGRA8 comes out blue first. A 10 by 4 RGBA16F
// texture gives 10 * 4 * 8 = 320 bytes.
std::vector<std::uint8_t> Texture::readBytes() const {
  auto [format, type] = transferFormat(mFormat);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) *
                                  bytesPerPixel(mFormat));
  readImage(*mDevice, *this, format, type, bytesPerPixel(mFormat), bytes.data());
  return bytes;
}

// Gives four floats a pixel, red first, whatever the format; GL converts 8-bit channels to the
// range 0 to 1. A 10 by 4 texture gives 160 floats.
std::vector<float> Texture::readFloats() const {
  std::vector<float> values(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 4);
  readImage(*mDevice, *this, GL_RGBA, GL_FLOAT, 4 * sizeof(float), values.data());
  return values;
}

// ---- buffers

Buffer::Buffer(std::shared_ptr<DeviceState> device, unsigned name, std::size_t length, void* contents)
    : mDevice(std::move(device)), mName(name), mLength(length), mContents(contents) {}

// Deleting the buffer also ends its mapping, so the contents pointer must not be used after this.
Buffer::~Buffer() {
  mDevice->release(GlObject::Buffer, mName);
}

std::shared_ptr<Buffer> Device::makeBuffer(std::size_t length) {
  // GL refuses storage of zero bytes.
  if (length == 0) return nullptr;
  mState->bind();
  GLuint name = 0;
  glCreateBuffers(1, &name);
  // Persistent keeps the mapping valid while the GPU uses the buffer, and coherent makes writes
  // visible without a flush. Neither orders the two sides: whoever rewrites bytes that a submitted
  // draw still reads must wait for that draw first.
  const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
  glNamedBufferStorage(name, static_cast<GLsizeiptr>(length), nullptr, flags);
  void* contents = glMapNamedBufferRange(name, 0, static_cast<GLsizeiptr>(length), flags);
  if (!contents) {
    glDeleteBuffers(1, &name);
    return nullptr;
  }
  // Storage made without data has undefined contents.
  std::memset(contents, 0, length);
  return std::shared_ptr<Buffer>(new Buffer(mState, name, length, contents));
}

// ---- libraries and pipelines

std::shared_ptr<Library> Device::makeLibrary(std::string source, std::string* error) {
  // Stops at the first stage that fails, with that stage's log in `error`, and returns null.
  mState->bind();
  // Each stage of the whole source is compiled once to find its errors, and not kept: what draws
  // is compiled per entry.
  for (GLenum stage : {GLenum{GL_VERTEX_SHADER}, GLenum{GL_FRAGMENT_SHADER}, GLenum{GL_COMPUTE_SHADER}})
    if (!mState->checkShader(stage, source, error)) return nullptr;
  // The layer's own blur is prepared with the first library, so that a sign that first blurs
  // later compiles nothing.
  GaussianBlur::prepare(*mState);
  return std::shared_ptr<Library>(new Library(std::make_shared<const ShaderSource>(std::move(source))));
}

const std::string& Library::source() const {
  return mSource->text();
}

RenderPipeline::RenderPipeline(std::shared_ptr<LinkedProgram> linked, RenderPipelineDesc desc)
    : mLinked(std::move(linked)), mDesc(std::move(desc)) {}

RenderPipeline::~RenderPipeline() = default;

LinkedProgram::~LinkedProgram() {
  release();
}

// Both names are the same when the window program fell back to the texture one, and must then be
// queued only once. Zeroing them makes a second call harmless, such as the destructor's after an
// explicit release, and lets the next draw build them again. Every pipeline sharing this
// LinkedProgram loses its programs together.
void LinkedProgram::release() {
  if (program) device->release(GlObject::Program, program);
  if (windowProgram && windowProgram != program) device->release(GlObject::Program, windowProgram);
  program = windowProgram = 0;
}

// The saved binary was linked without the upper-left origin, so it serves only the texture
// variant; the window variant is always compiled from source. An empty or rejected binary falls
// through to compiling as well. Does not bind: the context must already be current. Returns 0 on
// failure.
GLuint LinkedProgram::build(bool fromTop) const {
  if (!fromTop)
    if (GLuint loaded = loadProgram(binary)) return loaded;
  return linkProgram(
      {device->shader(GL_VERTEX_SHADER, vertex, source->forEntry(vertex), nullptr),
       device->shader(GL_FRAGMENT_SHADER, fragment, source->forEntry(fragment), nullptr, fromTop)},
      nullptr);
}

// Tells whether a program is loaded now, not whether the pipeline is valid: it is false until the
// first draw and again after release.
bool RenderPipeline::linked() const {
  return mLinked->program != 0 || mLinked->windowProgram != 0;
}

void RenderPipeline::release() const {
  mLinked->release();
}

// Loads each variant when first asked for, so a pipeline that draws only to windows normally never
// loads the texture program. The device's context must be current. A result of 0 is not
// remembered, so the next call tries again.
unsigned RenderPipeline::program(bool window) const {
  LinkedProgram& linked = *mLinked;
  // The entries were linked once when the pipeline was made; the program is loaded again here,
  // at its first draw.
  if (!window) {
    if (!linked.program) linked.program = linked.build(false);
    return linked.program;
  }
  if (!linked.windowProgram) {
    // The same entries, compiled once more with fragment coordinates from the window's top; the
    // vertex shader is the cached one. Should that ever fail, the texture program still draws.
    linked.windowProgram = linked.build(true);
    // Stores the texture program's name in both fields, so the failed compile is not repeated at
    // each draw.
    if (!linked.windowProgram) linked.windowProgram = program(false);
  }
  return linked.windowProgram;
}

std::shared_ptr<RenderPipeline> Device::makeRenderPipeline(const Library& library,
                                                           const RenderPipelineDesc& desc,
                                                           std::string* error) {
  // The batch gives one entry for each description, null on failure, so front() always has
  // something to return.
  return makeRenderPipelines(library, {desc}, error).front();
}

// The result lines up with `descs`, with null where one failed; the others are still made. Each
// failure overwrites `error`, so it ends up holding the last one.
std::vector<std::shared_ptr<RenderPipeline>> Device::makeRenderPipelines(
    const Library& library, const std::vector<RenderPipelineDesc>& descs, std::string* error) {
  mState->bind();
  // Shares shaders across the batch: three descriptions with one vertex entry and three fragment
  // entries compile 4 shaders rather than 6. Linking here keeps the shaders, so they are deleted
  // after the loop; an entry that failed holds 0.
  DeviceState::Compiled compiled;
  std::vector<std::shared_ptr<RenderPipeline>> made;
  made.reserve(descs.size());
  for (const RenderPipelineDesc& desc : descs) {
    if (desc.colors.empty() || desc.colors.size() > MAX_COLOR_ATTACHMENTS) {
      if (error) *error = "a pipeline has one to three colour attachments";
      made.push_back(nullptr);
      continue;
    }
    // Pipelines with the same source and entries share one LinkedProgram while any of them is
    // alive; the rest of the description belongs to each pipeline.
    auto linked = mState->linked(library.mSource, desc.vertex, desc.fragment, error, compiled);
    made.push_back(linked ? std::shared_ptr<RenderPipeline>(new RenderPipeline(std::move(linked), desc))
                          : nullptr);
  }
  // The linked programs need none of them.
  for (const auto& [entry, shader] : compiled)
    if (shader) glDeleteShader(shader);
  return made;
}

ComputePipeline::ComputePipeline(std::shared_ptr<DeviceState> device, unsigned program)
    : mDevice(std::move(device)), mProgram(program) {}

ComputePipeline::~ComputePipeline() {
  mDevice->release(GlObject::Program, mProgram);
}

// Unlike a render pipeline, the program is linked once and kept loaded until the pipeline goes.
// Nothing is cached, so asking twice for one function compiles it twice.
std::shared_ptr<ComputePipeline> Device::makeComputePipeline(const Library& library,
                                                             const std::string& function,
                                                             std::string* error) {
  mState->bind();
  GLuint shader = mState->shader(GL_COMPUTE_SHADER, function, library.mSource->forEntry(function), error);
  if (!shader) return nullptr;
  GLuint program = linkProgram({shader}, error);
  if (!program) return nullptr;
  return std::shared_ptr<ComputePipeline>(new ComputePipeline(mState, program));
}

}  // namespace marquo::gpu
