#pragma once
// The GL side of a device: its EGL display and context, the objects every pass shares (an empty
// vertex array, the sampler, the ring that carries inline bytes), the framebuffers made for
// render passes and the GL names waiting to be deleted. Private to the GPU layer.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/gpu/shader_source.h"

namespace marquo::gpu {

enum class GlObject { Texture, Buffer, Program, Query, Sync, Framebuffer };

// Whether the current context's driver rasterises on the CPU.
bool rendersInSoftware();
GLenum internalFormat(PixelFormat format);
// Whether a texture of that size can be made on the current context (at least one pixel, at most
// the driver's largest side).
bool textureFits(int width, int height);
// Gives a new texture the sampling every texture of the layer has: linear, clamped to its edges
// (a pass reads it through its own sampler anyway; this is what a bare read sees).
void sampleLinearClamped(GLuint texture);
// Links shaders into a program and deletes them: a linked program needs none of them, and a
// kept shader holds its source and its compiled form. 0 (and the linker's log in `error`) when
// that fails, or when one of them is 0 (a shader that did not compile). `keep`: the caller
// deletes them, having more programs to link them into.
GLuint linkProgram(std::initializer_list<GLuint> shaders, std::string* error, bool keep = false);
// The format and type that `replace` and `readBytes` use for the byte layout of a format.
std::pair<GLenum, GLenum> transferFormat(PixelFormat format);

// A linked program as the driver hands it back (glGetProgramBinary), to be loaded again without
// compiling: empty when the driver gives none.
struct ProgramBinary {
  GLenum format = 0;
  std::vector<char> bytes;
};
ProgramBinary binaryOf(GLuint program);
// The program loaded from a binary; 0 when there is none or the driver refuses it.
GLuint loadProgram(const ProgramBinary& binary);

// The GL programs of render pipelines made from one library's source and one pair of entry
// functions: the program for texture targets and, made at its first use, the one for window
// targets. Released with the last pipeline that holds it, on any thread.
struct LinkedProgram {
  LinkedProgram(std::shared_ptr<DeviceState> owner, std::shared_ptr<const ShaderSource> text,
                std::string vertexEntry, std::string fragmentEntry, ProgramBinary made)
      : device(std::move(owner)),
        source(std::move(text)),
        vertex(std::move(vertexEntry)),
        fragment(std::move(fragmentEntry)),
        binary(std::move(made)) {}
  ~LinkedProgram();
  LinkedProgram(const LinkedProgram&) = delete;
  // The program for a texture target, loaded from the binary kept when the pipeline was made
  // (no compile), or with fragment coordinates from a window's top; either compiled and linked
  // when there is no binary or the driver refuses it. 0 when that fails.
  GLuint build(bool fromTop) const;
  // Lets both programs go, until a draw links them again.
  void release();
  LinkedProgram& operator=(const LinkedProgram&) = delete;

  std::shared_ptr<DeviceState> device;
  std::shared_ptr<const ShaderSource> source;
  std::string vertex;
  std::string fragment;
  ProgramBinary binary;  // the texture target's program
  // Each linked at its first draw (0 until then).
  GLuint program = 0;
  GLuint windowProgram = 0;
};

class DeviceState : public std::enable_shared_from_this<DeviceState> {
 public:
  DeviceState(EGLDisplay display, EGLConfig config, EGLContext context, void* x11Display);
  ~DeviceState();
  DeviceState(const DeviceState&) = delete;
  DeviceState& operator=(const DeviceState&) = delete;

  // Makes the context current on this thread (with the window surface last bound, if any) and
  // deletes released names.
  void bind();
  // Makes the context current with a window's surface, so that framebuffer 0 is its back
  // buffer; the surface stays current until another is bound or it is forgotten. False when EGL
  // refuses it (the window is gone): the context is then current without a surface.
  bool bindWindow(EGLSurface surface);
  // Before a window surface is destroyed: the context lets go of it if it holds it.
  void forgetWindow(EGLSurface surface);
  // Copies a texture of width × height into the bound window's back buffer of windowWidth ×
  // windowHeight, its top row at the window's top (filtered when the sizes differ); or into the
  // texture `target` of that size standing in for the window.
  void copyToWindow(GLuint texture, int width, int height, int windowWidth, int windowHeight,
                    GLuint target = 0);
  // Turns clip space over for a window target, whose rows count from the bottom (and back for a
  // texture), so that clip y = -1 is the top row of either.
  void turnClipSpace(bool window);
  // Any thread: the name is deleted on the device's thread at its next bind.
  void release(GlObject kind, GLuint name);
  void releaseSync(GLsync sync);

  // Sets up the shared state once the context is current for the first time.
  bool start();

  // A framebuffer whose colour attachments are the given textures, made once per set.
  GLuint framebuffer(const std::vector<GLuint>& textures);
  // Copies bytes into the ring and binds them as uniform and storage block `binding`.
  void bindBytes(GLuint binding, const void* bytes, std::size_t length);
  // Binds a texture for sampling with linear filtering; `zeroOutside` makes reads beyond the
  // edge transparent black instead of clamping them to the edge.
  void bindTextureUnit(GLuint unit, GLuint texture, bool zeroOutside = false);
  // The same, transparent black beyond the left and right edges, and the rows repeating: the
  // row below the last is row 0 (a ring of rows).
  void bindTextureUnitRingOfRows(GLuint unit, GLuint texture);
  // A linked program of the layer's own (vertex and fragment entries of `source`), made once
  // per device and kept as long as the device.
  GLuint program(const std::string& source, const std::string& vertex, const std::string& fragment);
  // Links such a program now, while the compiler is at work anyway, and keeps only its binary,
  // which its first use loads without compiling.
  void prepareProgram(const std::string& source, const std::string& vertex, const std::string& fragment);
  GLuint emptyVertexArray() const { return mVertexArray; }
  // The linked program of a library's `vertex` and `fragment` entries, shared while any pipeline
  // holds it; nothing (and the log in `error`) when an entry does not compile or they do not link.
  // A new one is linked to find that out and then let go until its first draw: a program holds
  // about a megabyte in a software driver, and most of the pipelines never draw for a given sign.
  // `compiled`: the shaders already compiled by stage and entry, for pipelines made together;
  // the entries compiled here are added to it, and the caller deletes them all.
  using Compiled = std::map<std::pair<GLenum, std::string>, GLuint>;
  std::shared_ptr<LinkedProgram> linked(const std::shared_ptr<const ShaderSource>& source,
                                        const std::string& vertex, const std::string& fragment,
                                        std::string* error, Compiled& compiled);

  // Whether the whole source compiles as a shader of `stage` (no entry, no main); the shader is
  // not kept.
  bool checkShader(GLenum stage, const std::string& source, std::string* error);
  // A compiled shader of `stage` (empty entry: the whole source, no main; else `source` is what
  // the entry uses, ShaderSource::forEntry), for `linkProgram`,
  // which deletes it; 0 (and the log in `error`) when it does not compile. Compiling an entry
  // again costs little once a program of it has been linked: the driver's shader cache holds it.
  // `fromTop`: a fragment shader for a window target, whose gl_FragCoord counts rows from the
  // window's top as a texture target's does.
  GLuint shader(GLenum stage, const std::string& entry, const std::string& source, std::string* error,
                bool fromTop = false);
  // Lets the compiler's own state go (in a software driver its built-in function library, some
  // six megabytes) once anything compiled since it was last let go. The pipelines' programs are
  // loaded from their binaries at their first draws, so after the pipelines are made nothing
  // needs the compiler again; a later compile builds that state again.
  void releaseCompiler();

  EGLDisplay display() const { return mDisplay; }
  EGLConfig config() const { return mConfig; }
  EGLContext context() const { return mContext; }
  void* x11Display() const { return mX11Display; }

 private:
  void drain();
  // A program of the layer's own, compiled and linked now; 0 when that fails.
  GLuint linkOwn(const std::string& source, const std::string& vertex, const std::string& fragment);

  EGLDisplay mDisplay;
  EGLConfig mConfig;
  EGLContext mContext;
  void* mX11Display;
  EGLSurface mWindow = EGL_NO_SURFACE;
  bool mClipTurned = false;
  bool mCompiled = false;  // something was compiled since the compiler was last let go
  bool mSoftware = false;
  bool mBinaries = false;  // the driver gives programs' binaries
  GLuint mVertexArray = 0;
  GLuint mSampler = 0;
  GLuint mZeroSampler = 0;
  GLuint mRingSampler = 0;
  std::map<std::string, GLuint> mPrograms;
  std::map<std::string, ProgramBinary> mProgramBinaries;  // prepared, not yet used
  // Keyed by the library's source (the address held alive by the entry's program) and entries.
  std::map<std::tuple<const ShaderSource*, std::string, std::string>, std::weak_ptr<LinkedProgram>> mLinked;
  GLuint mRing = 0;
  std::size_t mRingSize = 0;
  std::size_t mRingAt = 0;
  std::size_t mAlign = 256;
  GLint mMaxUniformBlock = 16384;
  std::map<std::vector<GLuint>, GLuint> mFramebuffers;

  std::mutex mReleasedLock;
  std::vector<std::pair<GlObject, GLuint>> mReleased;
  std::vector<GLsync> mReleasedSyncs;
};

}  // namespace marquo::gpu
