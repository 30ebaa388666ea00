#include "platform/gpu/device_state.h"
#include "platform/gpu/x11_connection.h"

#include <malloc.h>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace marquo::gpu {

namespace {

// The device whose context is current on this thread, so that switching costs nothing when a
// thread keeps to one device.
thread_local DeviceState* tCurrent = nullptr;

// A frame binds a few kilobytes of inline bytes; the ring holds a hundred frames of them or more
// before it starts again from the top (every byte of it stays resident once written).
constexpr std::size_t RING_BYTES = 1u << 20;
constexpr const char* STAGE_DEFINE[] = {"VERTEX", "FRAGMENT", "COMPUTE"};

int stageIndex(GLenum stage) {
  switch (stage) {
    case GL_VERTEX_SHADER:
      return 0;
    case GL_FRAGMENT_SHADER:
      return 1;
    default:
      return 2;
  }
}

// The compiler's or linker's log of a shader or program.
std::string infoLog(GLuint name, void (*getValue)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
  GLint length = 0;
  getValue(name, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  getLog(name, length, nullptr, log.data());
  return log.c_str();
}

// On a software rasterizer every texture and render target is a block of the process's heap.
// The C library maps a large block on its own only while the block is above its mapping
// threshold, a threshold that rises to the size of every mapped block freed: after the first
// big texture goes, textures of a few megabytes are carved from the heap, and what they leave
// when they are released (a tile replaced, a blur's intermediate) stays resident as holes. A
// fixed threshold keeps every block from a quarter of a megabyte up mapped, so a released
// texture gives its memory back at once.
//
// The rasterizer bins each frame's primitives into small blocks it frees when the frame is
// done; they come from the heap's top, and the C library hands a free top of more than 128 KB
// back to the system, so the next frame faults the same megabytes in again (a frame of many
// thousands of sprites: some 850 pages a frame). A free top is kept up to 32 MB, more than a
// frame's bins at the largest canvas; larger blocks are mapped on their own, so what stays is
// only memory the frames have just used (and `malloc_trim` still gives it all back).
// Set once, by the first software device.
void setHeapPolicy(bool software) {
  if (!software) return;
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
  });
}

}  // namespace

bool rendersInSoftware() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

GLenum internalFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA8:
    case PixelFormat::BGRA8:
      return GL_RGBA8;
    case PixelFormat::RGBA16F:
      return GL_RGBA16F;
    case PixelFormat::RGBA32F:
      return GL_RGBA32F;
  }
  return GL_RGBA8;
}

bool textureFits(int width, int height) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return width >= 1 && height >= 1 && width <= largest && height <= largest;
}

void sampleLinearClamped(GLuint texture) {
  glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

std::pair<GLenum, GLenum> transferFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA8:
      return {GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormat::BGRA8:
      return {GL_BGRA, GL_UNSIGNED_BYTE};
    case PixelFormat::RGBA16F:
      return {GL_RGBA, GL_HALF_FLOAT};
    case PixelFormat::RGBA32F:
      return {GL_RGBA, GL_FLOAT};
  }
  return {GL_RGBA, GL_UNSIGNED_BYTE};
}

std::size_t bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA8:
    case PixelFormat::BGRA8:
      return 4;
    case PixelFormat::RGBA16F:
      return 8;
    case PixelFormat::RGBA32F:
      return 16;
  }
  return 4;
}

DeviceState::DeviceState(EGLDisplay display, EGLConfig config, EGLContext context, void* x11Display)
    : mDisplay(display), mConfig(config), mContext(context), mX11Display(x11Display) {}

DeviceState::~DeviceState() {
  bind();
  drain();
  for (auto& [key, name] : mPrograms) glDeleteProgram(name);
  for (auto& [textures, name] : mFramebuffers) glDeleteFramebuffers(1, &name);
  if (mRing) glDeleteBuffers(1, &mRing);
  if (mSampler) glDeleteSamplers(1, &mSampler);
  if (mZeroSampler) glDeleteSamplers(1, &mZeroSampler);
  if (mRingSampler) glDeleteSamplers(1, &mRingSampler);
  if (mVertexArray) glDeleteVertexArrays(1, &mVertexArray);
  eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  tCurrent = nullptr;
  eglDestroyContext(mDisplay, mContext);
  // The offscreen EGL display is shared by every device on it and stays initialised. An X11
  // connection is the device's own, and so is the EGL display made on it: it is terminated
  // before the connection closes, for EGL knows displays by the connection's address, and a
  // later connection at the same address must not meet the state of this one.
  if (mX11Display) eglTerminate(mDisplay);
  closeX11(mX11Display);
}

void DeviceState::bind() {
  if (tCurrent != this) {
    eglBindAPI(EGL_OPENGL_API);
    if (!eglMakeCurrent(mDisplay, mWindow, mWindow, mContext)) {
      mWindow = EGL_NO_SURFACE;
      eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext);
    }
    tCurrent = this;
  }
  drain();
}

bool DeviceState::bindWindow(EGLSurface surface) {
  if (tCurrent == this && mWindow == surface) {
    drain();
    return true;
  }
  eglBindAPI(EGL_OPENGL_API);
  const bool bound = eglMakeCurrent(mDisplay, surface, surface, mContext) == EGL_TRUE;
  if (bound) {
    mWindow = surface;
    tCurrent = this;
  } else {
    mWindow = EGL_NO_SURFACE;
    tCurrent = nullptr;
  }
  bind();
  return bound;
}

void DeviceState::forgetWindow(EGLSurface surface) {
  if (mWindow != surface) return;
  mWindow = EGL_NO_SURFACE;
  if (tCurrent == this) eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext);
}

void DeviceState::copyToWindow(GLuint texture, int width, int height, int windowWidth, int windowHeight,
                               GLuint target) {
  GLuint source = framebuffer({texture});
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target ? framebuffer({target}) : 0);
  // The window's row 0 is its bottom, a texture's its top. A texture of the window's size is
  // copied pixel for pixel (the cheaper nearest filter gives the same pixels); only one of
  // another size is filtered.
  const bool sameSize = width == windowWidth && height == windowHeight;
  const int top = target ? 0 : windowHeight, bottom = target ? windowHeight : 0;
  glBlitFramebuffer(0, 0, width, height, 0, top, windowWidth, bottom, GL_COLOR_BUFFER_BIT,
                    sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (target) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void DeviceState::turnClipSpace(bool window) {
  if (mClipTurned == window) return;
  glClipControl(window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  mClipTurned = window;
}

bool DeviceState::start() {
  bind();
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major < 4 || (major == 4 && minor < 5)) return false;
  mSoftware = rendersInSoftware();
  GLint binaryFormats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &binaryFormats);
  mBinaries = binaryFormats > 0;
  setHeapPolicy(mSoftware);

  glCreateVertexArrays(1, &mVertexArray);
  glCreateSamplers(1, &mSampler);
  glSamplerParameteri(mSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(mSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(mSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glCreateSamplers(1, &mZeroSampler);
  const GLfloat zero[4] = {0, 0, 0, 0};
  glSamplerParameteri(mZeroSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(mZeroSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(mZeroSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glSamplerParameteri(mZeroSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  glSamplerParameterfv(mZeroSampler, GL_TEXTURE_BORDER_COLOR, zero);
  glCreateSamplers(1, &mRingSampler);
  glSamplerParameteri(mRingSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(mRingSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(mRingSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glSamplerParameteri(mRingSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glSamplerParameterfv(mRingSampler, GL_TEXTURE_BORDER_COLOR, zero);

  GLint uniformAlign = 256, storageAlign = 256;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uniformAlign);
  glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &storageAlign);
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &mMaxUniformBlock);
  mAlign = static_cast<std::size_t>(std::max({uniformAlign, storageAlign, 16}));
  mRingSize = RING_BYTES;
  glCreateBuffers(1, &mRing);
  glNamedBufferStorage(mRing, static_cast<GLsizeiptr>(mRingSize), nullptr, GL_DYNAMIC_STORAGE_BIT);

  glDisable(GL_FRAMEBUFFER_SRGB);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DITHER);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  return glGetError() == GL_NO_ERROR;
}

void DeviceState::release(GlObject kind, GLuint name) {
  if (name == 0) return;
  std::lock_guard lock(mReleasedLock);
  mReleased.emplace_back(kind, name);
}

void DeviceState::releaseSync(GLsync sync) {
  if (!sync) return;
  std::lock_guard lock(mReleasedLock);
  mReleasedSyncs.push_back(sync);
}

void DeviceState::drain() {
  std::vector<std::pair<GlObject, GLuint>> released;
  std::vector<GLsync> syncs;
  {
    std::lock_guard lock(mReleasedLock);
    if (mReleased.empty() && mReleasedSyncs.empty()) return;
    released.swap(mReleased);
    syncs.swap(mReleasedSyncs);
  }
  for (GLsync sync : syncs) glDeleteSync(sync);
  for (auto [kind, name] : released) {
    switch (kind) {
      case GlObject::Texture:
        // Framebuffers that draw into a deleted texture go with it.
        for (auto it = mFramebuffers.begin(); it != mFramebuffers.end();) {
          if (std::find(it->first.begin(), it->first.end(), name) != it->first.end()) {
            glDeleteFramebuffers(1, &it->second);
            it = mFramebuffers.erase(it);
          } else {
            ++it;
          }
        }
        glDeleteTextures(1, &name);
        break;
      case GlObject::Buffer:
        glDeleteBuffers(1, &name);
        break;
      case GlObject::Program:
        glDeleteProgram(name);
        break;
      case GlObject::Query:
        glDeleteQueries(1, &name);
        break;
      case GlObject::Framebuffer:
        glDeleteFramebuffers(1, &name);
        break;
      case GlObject::Sync:
        break;
    }
  }
}

GLuint DeviceState::framebuffer(const std::vector<GLuint>& textures) {
  auto found = mFramebuffers.find(textures);
  if (found != mFramebuffers.end()) return found->second;
  GLuint name = 0;
  glCreateFramebuffers(1, &name);
  std::vector<GLenum> buffers;
  for (std::size_t i = 0; i < textures.size(); ++i) {
    auto attachment = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
    glNamedFramebufferTexture(name, attachment, textures[i], 0);
    buffers.push_back(attachment);
  }
  glNamedFramebufferDrawBuffers(name, static_cast<GLsizei>(buffers.size()), buffers.data());
  mFramebuffers.emplace(textures, name);
  return name;
}

void DeviceState::bindBytes(GLuint binding, const void* bytes, std::size_t length) {
  std::size_t padded = std::max<std::size_t>(16, (length + 15) / 16 * 16);  // never an empty range
  std::size_t at = (mRingAt + mAlign - 1) / mAlign * mAlign;
  if (at + padded > mRingSize) at = 0;
  // Buffer updates are ordered after the draws already issued, so rewriting the ring from its
  // start never changes what an earlier pass reads.
  if (length > 0)
    glNamedBufferSubData(mRing, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(length), bytes);
  if (padded > length) {
    static const std::uint8_t zeros[16] = {};  // the padding is less than 16 bytes
    glNamedBufferSubData(mRing, static_cast<GLintptr>(at + length), static_cast<GLsizeiptr>(padded - length),
                         zeros);
  }
  mRingAt = at + padded;
  auto uniformSize = std::min(padded, static_cast<std::size_t>(mMaxUniformBlock));
  glBindBufferRange(GL_UNIFORM_BUFFER, binding, mRing, static_cast<GLintptr>(at),
                    static_cast<GLsizeiptr>(uniformSize));
  glBindBufferRange(GL_SHADER_STORAGE_BUFFER, binding, mRing, static_cast<GLintptr>(at),
                    static_cast<GLsizeiptr>(padded));
}

void DeviceState::bindTextureUnit(GLuint unit, GLuint texture, bool zeroOutside) {
  glBindTextureUnit(unit, texture);
  glBindSampler(unit, zeroOutside ? mZeroSampler : mSampler);
}

void DeviceState::bindTextureUnitRingOfRows(GLuint unit, GLuint texture) {
  glBindTextureUnit(unit, texture);
  glBindSampler(unit, mRingSampler);
}

bool DeviceState::checkShader(GLenum stage, const std::string& source, std::string* error) {
  GLuint name = shader(stage, "", source, error);
  if (name) glDeleteShader(name);
  return name != 0;
}

GLuint DeviceState::shader(GLenum stage, const std::string& entry, const std::string& source,
                           std::string* error, bool fromTop) {
  std::string text = "#version 450 core\n#define ";
  text += STAGE_DEFINE[stageIndex(stage)];
  text += "\n";
  if (!entry.empty()) text += "#define ENTRY_" + entry + "\n";
  if (fromTop && stage == GL_FRAGMENT_SHADER) text += "layout(origin_upper_left) in vec4 gl_FragCoord;\n";
  text += "#line 1\n" + source + "\n";
  if (!entry.empty())
    text += "void main() { " + entry + "(); }\n";
  else
    text += "const int WHOLE_SOURCE = 1;\n";  // a stage with no code of its own is still valid

  mCompiled = true;
  GLuint name = glCreateShader(stage);
  const char* pointer = text.c_str();
  glShaderSource(name, 1, &pointer, nullptr);
  glCompileShader(name);
  GLint ok = GL_FALSE;
  glGetShaderiv(name, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (error) {
      *error = std::string(STAGE_DEFINE[stageIndex(stage)]) + (entry.empty() ? "" : " " + entry) + ": " +
               infoLog(name, glGetShaderiv, glGetShaderInfoLog);
    }
    glDeleteShader(name);
    return 0;
  }
  return name;
}

void DeviceState::releaseCompiler() {
  // A driver that gives no binaries compiles at every first draw: the compiler is kept for it.
  if (!mCompiled || !mBinaries) return;
  mCompiled = false;
  glReleaseShaderCompiler();
  // The compiler's state is thousands of small blocks inside the heap: the pages they leave are
  // handed back rather than kept until something small fills them.
  if (mSoftware) malloc_trim(0);
}

GLuint linkProgram(std::initializer_list<GLuint> shaders, std::string* error, bool keep) {
  bool compiled = true;
  for (GLuint shader : shaders) compiled = compiled && shader != 0;
  if (!compiled) {
    for (GLuint shader : shaders)
      if (shader && !keep) glDeleteShader(shader);
    return 0;
  }
  GLuint program = glCreateProgram();
  for (GLuint shader : shaders) glAttachShader(program, shader);
  glLinkProgram(program);
  for (GLuint shader : shaders) {
    glDetachShader(program, shader);
    if (!keep) glDeleteShader(shader);
  }
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) {
      *error = "link: " + infoLog(program, glGetProgramiv, glGetProgramInfoLog);
    }
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

std::shared_ptr<LinkedProgram> DeviceState::linked(const std::shared_ptr<const ShaderSource>& source,
                                                   const std::string& vertex, const std::string& fragment,
                                                   std::string* error, Compiled& compiled) {
  auto key = std::make_tuple(source.get(), vertex, fragment);
  if (auto found = mLinked.find(key); found != mLinked.end()) {
    if (auto alive = found->second.lock()) return alive;
  }
  // An entry that did not compile is compiled again by the next pipeline that names it, so
  // that each failure gives its log.
  auto compiledOnce = [&](GLenum stage, const std::string& entry) {
    GLuint& name = compiled[{stage, entry}];
    if (!name) name = shader(stage, entry, source->forEntry(entry), error);
    return name;
  };
  GLuint vertexShader = compiledOnce(GL_VERTEX_SHADER, vertex);
  if (!vertexShader) return nullptr;
  GLuint fragmentShader = compiledOnce(GL_FRAGMENT_SHADER, fragment);
  if (!fragmentShader) return nullptr;
  GLuint name = linkProgram({vertexShader, fragmentShader}, error, true);
  if (!name) return nullptr;
  // What the first draw loads instead of compiling the entries again: a few kilobytes where the
  // program holds about a megabyte.
  ProgramBinary binary = binaryOf(name);
  glDeleteProgram(name);
  auto made =
      std::make_shared<LinkedProgram>(shared_from_this(), source, vertex, fragment, std::move(binary));
  mLinked[std::move(key)] = made;
  return made;
}

GLuint DeviceState::linkOwn(const std::string& source, const std::string& vertex,
                            const std::string& fragment) {
  return linkProgram({shader(GL_VERTEX_SHADER, vertex, source, nullptr),
                      shader(GL_FRAGMENT_SHADER, fragment, source, nullptr)},
                     nullptr);
}

GLuint DeviceState::program(const std::string& source, const std::string& vertex,
                            const std::string& fragment) {
  std::string key = vertex + "\n" + fragment + "\n" + source;
  auto found = mPrograms.find(key);
  if (found != mPrograms.end()) return found->second;
  GLuint name = 0;
  if (auto prepared = mProgramBinaries.find(key); prepared != mProgramBinaries.end()) {
    name = loadProgram(prepared->second);
    mProgramBinaries.erase(prepared);
  }
  if (!name) name = linkOwn(source, vertex, fragment);
  if (name) mPrograms.emplace(std::move(key), name);
  return name;
}

void DeviceState::prepareProgram(const std::string& source, const std::string& vertex,
                                 const std::string& fragment) {
  std::string key = vertex + "\n" + fragment + "\n" + source;
  if (mPrograms.count(key) || mProgramBinaries.count(key)) return;
  GLuint name = linkOwn(source, vertex, fragment);
  if (!name) return;
  ProgramBinary binary = binaryOf(name);
  glDeleteProgram(name);
  if (!binary.bytes.empty()) mProgramBinaries.emplace(std::move(key), std::move(binary));
}

ProgramBinary binaryOf(GLuint program) {
  ProgramBinary binary;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return binary;
  binary.bytes.resize(static_cast<std::size_t>(length));
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &binary.format, binary.bytes.data());
  binary.bytes.resize(static_cast<std::size_t>(std::max(written, 0)));
  binary.bytes.shrink_to_fit();
  return binary;
}

GLuint loadProgram(const ProgramBinary& binary) {
  if (binary.bytes.empty()) return 0;
  GLuint program = glCreateProgram();
  glProgramBinary(program, binary.format, binary.bytes.data(), static_cast<GLsizei>(binary.bytes.size()));
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  glDeleteProgram(program);
  return 0;
}

}  // namespace marquo::gpu
