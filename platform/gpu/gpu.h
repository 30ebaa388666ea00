#pragma once
// The GPU layer: a device with one queue, textures, buffers, pipelines compiled at run time from
// GLSL source, render and compute passes, and command buffers with completion and GPU times.
//
// Backed by OpenGL 4.5 core through EGL. A device owns one GL context; every call on a device
// or on what it made runs on one thread at a time (the engine's thread): the layer makes the
// device's context current on the calling thread as needed, so several devices may live side by
// side on one thread. Objects may be released on any thread; their GL names are deleted on the
// device's thread at its next use.
//
// Coordinates: row 0 of every texture is the top, in uploads, read-backs, render targets and
// sampling alike (texture coordinate y = 0 is row 0, and gl_FragCoord.y counts rows from the
// top). A window's back buffer (a window target, see Surface) counts its rows from the bottom:
// the layer makes the one flip between the two as it draws into a window target (its pipelines
// get fragment coordinates from the top and a clip space turned over), so a pass draws the same
// picture into either. Colours are stored as given: there is no sRGB conversion anywhere in the
// framebuffer.
//
// Work is sent to the GPU as it is encoded; `commit` marks the end of a command buffer, after
// which its completion can be waited for and its GPU times read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace marquo::gpu {

enum class PixelFormat {
  RGBA8,    // 8-bit unsigned normalised, bytes R, G, B, A
  BGRA8,    // as RGBA8 on the GPU; bytes B, G, R, A when uploaded or read back (a view's drawable)
  RGBA16F,  // 16-bit floats
  RGBA32F,  // 32-bit floats
};

std::size_t bytesPerPixel(PixelFormat format);

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
};

class Device;
class DeviceState;     // the GL side, private to the layer
class ShaderSource;    // a library's source, cut into what each entry uses
struct LinkedProgram;  // a pipeline's GL programs, shared by pipelines of the same entries
class Surface;
class Bands;

// A two-dimensional texture without mipmaps, usable for sampling, image writes in compute and
// as a render target.
//
// A window target (`isWindow`, made by a Surface) is the back buffer of a window rather than a
// texture of its own: a render pass draws straight into it (alone, as the only colour
// attachment), `replace` and the read-backs reach its pixels rows from the top like any
// texture's, but it is never sampled nor used in compute.
class Texture {
 public:
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  PixelFormat format() const { return mFormat; }

  // Replaces the whole image from `bytes`, rows from the top, `bytesPerRow` apart (at least
  // width × bytes per pixel), in the format's own byte layout.
  void replace(const void* bytes, std::size_t bytesPerRow);
  // The whole image, rows from the top, tightly packed in the format's byte layout. Waits for
  // the GPU work that writes it.
  std::vector<std::uint8_t> readBytes() const;
  // The whole image as four floats a pixel (8-bit formats as 0…1, in R, G, B, A order).
  std::vector<float> readFloats() const;

  unsigned glName() const {
    if (mStorageLater) giveStorage();
    return mName;
  }
  bool isWindow() const { return mWindow != nullptr; }
  // The EGL window surface of a window target (nothing for a texture).
  void* windowSurface() const { return mWindow.get(); }
  // A frame target drawn band by band (see Surface::bandedDrawable): it has no pixels of its
  // own and is drawn only through its bands. Nothing for any other texture.
  Bands* bands() const { return mBands.get(); }

 private:
  friend class Device;
  friend class Surface;
  Texture(std::shared_ptr<DeviceState> device, unsigned name, int width, int height, PixelFormat format);
  // Gives the image its storage at its first use (see Surface::makeSharedDrawable).
  void giveStorage() const;
  std::shared_ptr<DeviceState> mDevice;
  std::shared_ptr<void> mWindow;       // the window surface, kept alive while the target lives
  std::shared_ptr<Bands> mBands;       // the bands of a target drawn band by band
  mutable bool mStorageLater = false;  // the image has no storage until its name is first used
  unsigned mName;
  int mWidth;
  int mHeight;
  PixelFormat mFormat;
};

// A buffer the CPU writes through `contents()` and the GPU reads (bound as a storage block).
class Buffer {
 public:
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  std::size_t length() const { return mLength; }
  void* contents() { return mContents; }
  unsigned glName() const { return mName; }

 private:
  friend class Device;
  Buffer(std::shared_ptr<DeviceState> device, unsigned name, std::size_t length, void* contents);
  std::shared_ptr<DeviceState> mDevice;
  unsigned mName;
  std::size_t mLength;
  void* mContents;
};

// Shader source compiled for the device. The source is GLSL without a #version line: code for
// each stage sits inside `#ifdef VERTEX`, `#ifdef FRAGMENT` or `#ifdef COMPUTE`, and a
// pipeline's entry functions are plain functions `void name()` of that stage; `ENTRY_<name>` is
// defined while an entry is built, so a stage may declare what only that entry needs.
//
// Bindings, as the shaders declare them (layout(binding = …)):
// - vertex data index i (0…2) is uniform and storage binding i; fragment data index i (0…3) is
//   binding 4 + i; compute data index i (0…7) is binding i. Inline bytes are bound both as a
//   uniform block (std140) and as a storage block (std430) of the same binding.
// - a render pass binds its target's size in pixels (two floats, width and height) as uniform
//   binding 3, `TARGET_BINDING`, for its vertex stage: a pass over the whole target can hand
//   its fragments their pixel positions as an input, which software GL works out for less than
//   gl_FragCoord's rows (those it turns through a uniform it reads again for every pixel).
// - fragment texture i (0…5) is texture unit i; compute texture i is texture unit i and image
//   unit i. Samplers filter linearly and clamp to the edge.
// - fragment output i is colour attachment i.
constexpr int TARGET_BINDING = 3;

class Library {
 public:
  const std::string& source() const;

 private:
  friend class Device;
  explicit Library(std::shared_ptr<const ShaderSource> source) : mSource(std::move(source)) {}
  std::shared_ptr<const ShaderSource> mSource;  // shared with its render pipelines
};

// The most colour attachments a render pass or pipeline has. The renderer's shaders write what
// a pass does not need to output location 3, which therefore no pass attaches.
constexpr std::size_t MAX_COLOR_ATTACHMENTS = 3;

struct RenderPipelineDesc {
  std::string vertex;               // vertex entry function
  std::string fragment;             // fragment entry function
  std::vector<PixelFormat> colors;  // one to MAX_COLOR_ATTACHMENTS colour attachments
  bool blending = false;            // premultiplied source-over: one, one minus source alpha
};

class RenderPipeline {
 public:
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;
  const RenderPipelineDesc& desc() const { return mDesc; }
  // Whether a program of it is linked now. A pipeline's entries are linked once when it is made,
  // to know that they build, and then again at its first draw, which keeps them.
  bool linked() const;
  // Lets its programs go until its next draw links them again, for a pipeline its board will not
  // draw with for a while: a linked program holds about a megabyte in a software driver.
  // Pipelines of the same entries share their programs, and so their going.
  void release() const;

 private:
  friend class Device;
  friend class RenderEncoder;
  RenderPipeline(std::shared_ptr<LinkedProgram> linked, RenderPipelineDesc desc);
  // The program for a texture target, or for a window target (its fragment coordinates counted
  // from the window's top), the latter compiled at its first use.
  unsigned program(bool window) const;
  // GL programs know nothing of the attachments' formats or of blending, so pipelines of the
  // same library and entry functions share one.
  std::shared_ptr<LinkedProgram> mLinked;
  RenderPipelineDesc mDesc;
};

class ComputePipeline {
 public:
  ~ComputePipeline();
  ComputePipeline(const ComputePipeline&) = delete;
  ComputePipeline& operator=(const ComputePipeline&) = delete;

 private:
  friend class Device;
  friend class ComputeEncoder;
  ComputePipeline(std::shared_ptr<DeviceState> device, unsigned program);
  std::shared_ptr<DeviceState> mDevice;
  unsigned mProgram;
};

enum class LoadAction { Clear, Load };

struct ColorAttachment {
  ColorAttachment(std::shared_ptr<Texture> target, LoadAction action = LoadAction::Clear, Color colour = {})
      : texture(std::move(target)), load(action), clear(colour) {}
  std::shared_ptr<Texture> texture;
  LoadAction load;
  Color clear;
};

// One to MAX_COLOR_ATTACHMENTS colour attachments of equal size; the viewport is the whole of them
// unless the pass is drawn as a taller target.
struct RenderPass {
  std::vector<ColorAttachment> colors;
  // When set, the pass draws as over a target of this size (its viewport and the target size it
  // binds), of which the attachments hold the top rows: the pixels they hold come out as they
  // would in a target of the whole size.
  std::optional<std::pair<int, int>> drawnAs = std::nullopt;
  // With `drawnAs`, the row of the whole target that the attachments' row 0 holds (their rows
  // then hold that row and the ones below it). Texture targets only; its draws other than points
  // come out as in the whole target, but gl_FragCoord and scissors count the attachments' rows.
  int drawnFrom = 0;
};

class CommandBuffer;

// Draws into one render pass. Data set by index stays bound until the encoder ends.
class RenderEncoder {
 public:
  RenderEncoder(RenderEncoder&& other) noexcept;
  RenderEncoder& operator=(RenderEncoder&&) = delete;
  ~RenderEncoder();

  void setPipeline(const RenderPipeline& pipeline);
  void setVertexBytes(int index, const void* bytes, std::size_t length);
  void setFragmentBytes(int index, const void* bytes, std::size_t length);
  // A record handed by value; its size must be a whole number of 32-bit words.
  template <class T>
  void setVertexBytes(int index, const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    setVertexBytes(index, &value, sizeof(T));
  }
  template <class T>
  void setFragmentBytes(int index, const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    setFragmentBytes(index, &value, sizeof(T));
  }
  void setVertexBuffer(int index, const Buffer& buffer, std::size_t offset);
  // Texture `index` of the fragment stage, which reads it as texture unit `index` or as the
  // read-only image of that unit.
  void setFragmentTexture(int index, const Texture& texture);
  // Limits the draws that follow to the pixels x0 <= x < x1, y0 <= y < y1 of the target (rows
  // counted as the fragment coordinates count them); the encoder's end lifts the limit.
  void setScissor(int x0, int y0, int x1, int y1);
  // One triangle of three vertices (the full-target triangle).
  void drawTriangle();
  // A triangle strip of `vertices` vertices, `instances` times.
  void drawStrip(int vertices, int instances = 1);
  // `count` points of vertices first .. first + count - 1, each the square of gl_PointSize
  // pixels around its position, gl_PointCoord (0, 0) at its top left as the target's rows and
  // columns count. Clip space spans the target grown by `margin` pixels on every side, so that
  // a point whose centre lies up to `margin` pixels off the target, which GL would drop whole,
  // still draws its part on it. Texture targets only.
  void drawPoints(int first, int count, int margin);
  // The widest point the device draws, pixels.
  double largestPoint() const;
  void end();

 private:
  friend class CommandBuffer;
  RenderEncoder(std::shared_ptr<DeviceState> device, unsigned framebuffer, bool window, int width,
                int height);
  std::shared_ptr<DeviceState> mDevice;
  bool mOpen = true;
  bool mScissor = false;
  bool mWindow;  // drawing into a window target, whose rows count from the bottom
  int mWidth;
  int mHeight;
};

class ComputeEncoder {
 public:
  ComputeEncoder(ComputeEncoder&& other) noexcept;
  ComputeEncoder& operator=(ComputeEncoder&&) = delete;
  ~ComputeEncoder();

  void setPipeline(const ComputePipeline& pipeline);
  void setBytes(int index, const void* bytes, std::size_t length);
  template <class T>
  void setBytes(int index, const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    setBytes(index, &value, sizeof(T));
  }
  void setBuffer(int index, const Buffer& buffer, std::size_t offset);
  void setTexture(int index, const Texture& texture);
  // Threadgroups in x, y, z; the threadgroup size is the kernel's own (its local size).
  void dispatch(unsigned x, unsigned y, unsigned z = 1);
  void end();

 private:
  friend class CommandBuffer;
  explicit ComputeEncoder(std::shared_ptr<DeviceState> device);
  std::shared_ptr<DeviceState> mDevice;
  bool mOpen = true;
};

class Queue;

class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
 public:
  enum class Status { Encoding, Committed, Completed };
  ~CommandBuffer();
  CommandBuffer(const CommandBuffer&) = delete;
  CommandBuffer& operator=(const CommandBuffer&) = delete;

  RenderEncoder render(const RenderPass& pass);
  ComputeEncoder compute();

  // Called once, on the device's thread, when the buffer has completed: from
  // `waitUntilCompleted` or from the queue's `poll`.
  void addCompletedHandler(std::function<void(CommandBuffer&)> handler);
  void commit();
  void waitUntilCompleted();
  Status status();

  // GPU times in seconds of the GPU clock, once completed (0 before).
  double gpuStartTime() const { return mStart; }
  double gpuEndTime() const { return mEnd; }

 private:
  friend class Queue;
  explicit CommandBuffer(std::shared_ptr<DeviceState> device, std::weak_ptr<Queue> queue);
  void begin();
  void complete();
  std::shared_ptr<DeviceState> mDevice;
  std::weak_ptr<Queue> mQueue;
  Status mStatus = Status::Encoding;
  unsigned mQueries[2] = {0, 0};
  bool mBegun = false;
  void* mFence = nullptr;
  double mStart = 0;
  double mEnd = 0;
  std::vector<std::function<void(CommandBuffer&)>> mHandlers;
};

class Queue : public std::enable_shared_from_this<Queue> {
 public:
  std::shared_ptr<CommandBuffer> commandBuffer();
  // Completes committed buffers whose work has finished, running their handlers.
  void poll();

 private:
  friend class Device;
  friend class CommandBuffer;
  explicit Queue(std::shared_ptr<DeviceState> device) : mDevice(std::move(device)) {}
  std::shared_ptr<DeviceState> mDevice;
  std::vector<std::shared_ptr<CommandBuffer>> mPending;
};

class Device {
 public:
  // The machine's device: an OpenGL 4.5 core context through EGL, offscreen (surfaceless), or on
  // the X11 display chosen with `useX11Display`. Nothing when EGL or GL 4.5 is missing.
  static std::shared_ptr<Device> systemDefault();
  // A device on the named X11 display (empty: $DISPLAY) when given, so that it can present into
  // windows there; offscreen otherwise. Nothing when EGL, the display or GL 4.5 is missing.
  static std::shared_ptr<Device> make(const std::optional<std::string>& x11Display);
  // Where `systemDefault` devices made from now on live: on an X11 display (the host, which
  // shows views in windows) or offscreen (nothing, the default).
  static void useX11Display(std::optional<std::string> name);

  std::string name() const;

  std::shared_ptr<Queue> makeQueue();
  std::shared_ptr<Texture> makeTexture(int width, int height, PixelFormat format);
  std::shared_ptr<Buffer> makeBuffer(std::size_t length);

  // Compiles `source` for every stage; nothing (and the compiler's log in `error`) when a stage
  // does not compile.
  std::shared_ptr<Library> makeLibrary(std::string source, std::string* error = nullptr);
  std::shared_ptr<RenderPipeline> makeRenderPipeline(const Library& library, const RenderPipelineDesc& desc,
                                                     std::string* error = nullptr);
  // The pipelines of `descs`, in their order, each as `makeRenderPipeline` makes it (nothing for
  // one that fails, with its log in `error`); an entry that several of them name is compiled once.
  std::vector<std::shared_ptr<RenderPipeline>> makeRenderPipelines(
      const Library& library, const std::vector<RenderPipelineDesc>& descs, std::string* error = nullptr);
  std::shared_ptr<ComputePipeline> makeComputePipeline(const Library& library, const std::string& function,
                                                       std::string* error = nullptr);

  const std::shared_ptr<DeviceState>& state() const { return mState; }

 private:
  explicit Device(std::shared_ptr<DeviceState> state) : mState(std::move(state)) {}
  std::shared_ptr<DeviceState> mState;
};

}  // namespace marquo::gpu
