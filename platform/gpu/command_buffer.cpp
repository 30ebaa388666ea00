/*
 * Encodes render and compute work as direct OpenGL calls and tracks when the GPU has finished it.
 * A command buffer hands out encoders while it is encoding; commit then closes it with a timestamp
 * and a fence and puts it on its queue's pending list. Polling or waiting on the fence leads to
 * completion, which reads the times, leaves the list and runs the handlers. GL state outlives an
 * encoder, so each pass sets what it depends on and undoes its scissor at the end.
 */
#include <algorithm>
#include <array>
#include <cassert>

#include "platform/gpu/device_state.h"

namespace marquo::gpu {

namespace {

// Fragment indexes 0 to 3 become bindings 4 to 7.
constexpr GLuint FRAGMENT_BINDING = 4;
constexpr int MAX_FRAGMENT_TEXTURES = 6;

}  // namespace

// ---- render encoder

RenderEncoder::RenderEncoder(std::shared_ptr<DeviceState> device, unsigned framebuffer, bool window,
                             int width, int height)
    : mDevice(std::move(device)), mWindow(window), mWidth(width), mHeight(height) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // Core-profile GL refuses to draw without a vertex array bound, even when no attributes are
  // used.
  glBindVertexArray(mDevice->emptyVertexArray());
}

RenderEncoder::RenderEncoder(RenderEncoder&& other) noexcept
    : mDevice(std::move(other.mDevice)),
      mOpen(other.mOpen),
      mScissor(other.mScissor),
      mWindow(other.mWindow),
      mWidth(other.mWidth),
      mHeight(other.mHeight) {
  // The moved-from encoder no longer has a device, so its destructor must not call end().
  other.mOpen = false;
}

RenderEncoder::~RenderEncoder() {
  if (mOpen) end();
}

void RenderEncoder::setPipeline(const RenderPipeline& pipeline) {
  mDevice->bind();
  glUseProgram(pipeline.program(mWindow));
  if (pipeline.mDesc.blending) {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Source-over for premultiplied colours: a source of 0.5 with alpha 0.5 over 1.0 gives 0.5 +
    // 1.0 · 0.5 = 1.0.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
}

void RenderEncoder::setVertexBytes(int index, const void* bytes, std::size_t length) {
  // TARGET_BINDING itself is taken: render() puts the target's size there.
  assert(index >= 0 && index < TARGET_BINDING);
  mDevice->bind();
  mDevice->bindBytes(static_cast<GLuint>(index), bytes, length);
}

void RenderEncoder::setFragmentBytes(int index, const void* bytes, std::size_t length) {
  assert(index >= 0 && index < 4);
  mDevice->bind();
  mDevice->bindBytes(FRAGMENT_BINDING + static_cast<GLuint>(index), bytes, length);
}

void RenderEncoder::setVertexBuffer(int index, const Buffer& buffer, std::size_t offset) {
  // The offset must be below the length because GL rejects an empty range. An offset of 32 into
  // 100 bytes binds the last 68.
  assert(index >= 0 && index < TARGET_BINDING && offset % 16 == 0 && offset < buffer.length());
  mDevice->bind();
  glBindBufferRange(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index), buffer.glName(),
                    static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(buffer.length() - offset));
}

void RenderEncoder::setFragmentTexture(int index, const Texture& texture) {
  assert(index >= 0 && index < MAX_FRAGMENT_TEXTURES);
  mDevice->bind();
  const auto unit = static_cast<GLuint>(index);
  mDevice->bindTextureUnit(unit, texture.glName());
  // Readable as image i too: software GL loads an image's texel with less work than it fetches
  // a texture's, which may have levels.
  glBindImageTexture(unit, texture.glName(), 0, GL_FALSE, 0, GL_READ_ONLY, internalFormat(texture.format()));
}

void RenderEncoder::setScissor(int x0, int y0, int x1, int y1) {
  mDevice->bind();
  // With a height of 100, rows 10 to 30 become 70 to 90. The swap keeps y0 the smaller of the two
  // after the flip.
  if (mWindow) {  // the rows from the top, as the window counts them from its bottom
    std::swap(y0, y1);
    y0 = mHeight - y0;
    y1 = mHeight - y1;
  }
  // Clamping before the size is taken cuts off the part outside: x from -5 to 10 becomes 0 with
  // width 10. A reversed range gives size 0, which lets nothing through, where a negative size
  // would be a GL error.
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  mScissor = true;
}

void RenderEncoder::drawTriangle() {
  mDevice->bind();
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void RenderEncoder::drawStrip(int vertices, int instances) {
  if (vertices <= 0 || instances <= 0) return;
  mDevice->bind();
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, vertices, instances);
}

void RenderEncoder::drawPoints(int first, int count, int margin) {
  assert(!mWindow && first >= 0 && margin >= 0);
  if (count <= 0) return;
  mDevice->bind();
  glEnable(GL_PROGRAM_POINT_SIZE);
  // A texture target's row 0 is the bottom of GL's window space.
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  // GL drops a point whose centre is outside the clip volume, however large the point is. The
  // wider viewport makes that volume cover `margin` more pixels on each side: a width of 100 with
  // a margin of 8 gives 116, starting at -8.
  glViewport(-margin, -margin, mWidth + 2 * margin, mHeight + 2 * margin);
  glDrawArrays(GL_POINTS, first, count);
  glViewport(0, 0, mWidth, mHeight);
  glDisable(GL_PROGRAM_POINT_SIZE);
}

double RenderEncoder::largestPoint() const {
  mDevice->bind();
  // Smallest and largest size; the largest is returned.
  GLfloat range[2] = {1, 1};
  glGetFloatv(GL_POINT_SIZE_RANGE, range);
  return static_cast<double>(range[1]);
}

void RenderEncoder::end() {
  // Makes a second end() harmless, and keeps the destructor from ending a pass twice.
  if (!mOpen) return;
  mOpen = false;
  mDevice->bind();
  // Left on, the scissor would also cut the clears of the next pass.
  if (mScissor) glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// ---- compute encoder

ComputeEncoder::ComputeEncoder(std::shared_ptr<DeviceState> device) : mDevice(std::move(device)) {}

ComputeEncoder::ComputeEncoder(ComputeEncoder&& other) noexcept
    : mDevice(std::move(other.mDevice)), mOpen(other.mOpen) {
  other.mOpen = false;
}

ComputeEncoder::~ComputeEncoder() {
  if (mOpen) end();
}

void ComputeEncoder::setPipeline(const ComputePipeline& pipeline) {
  mDevice->bind();
  glUseProgram(pipeline.mProgram);
}

void ComputeEncoder::setBytes(int index, const void* bytes, std::size_t length) {
  assert(index >= 0 && index < 8);
  mDevice->bind();
  mDevice->bindBytes(static_cast<GLuint>(index), bytes, length);
}

void ComputeEncoder::setBuffer(int index, const Buffer& buffer, std::size_t offset) {
  assert(index >= 0 && index < 8 && offset % 16 == 0 && offset < buffer.length());
  mDevice->bind();
  glBindBufferRange(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(index), buffer.glName(),
                    static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(buffer.length() - offset));
}

void ComputeEncoder::setTexture(int index, const Texture& texture) {
  mDevice->bind();
  auto unit = static_cast<GLuint>(index);
  mDevice->bindTextureUnit(unit, texture.glName());
  // Read and write access, unlike a render pass's read-only images, so that a compute shader can
  // store into the texture.
  glBindImageTexture(unit, texture.glName(), 0, GL_FALSE, 0, GL_READ_WRITE, internalFormat(texture.format()));
}

// The counts are work groups, not pixels or invocations.
void ComputeEncoder::dispatch(unsigned x, unsigned y, unsigned z) {
  if (x == 0 || y == 0 || z == 0) return;
  mDevice->bind();
  glDispatchCompute(x, y, z);
  // Image writes are not ordered with later reads by themselves.
  glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

// Nothing is left to undo here, as each dispatch has already issued its own barrier.
void ComputeEncoder::end() {
  mOpen = false;
}

// ---- command buffers

CommandBuffer::CommandBuffer(std::shared_ptr<DeviceState> device, std::weak_ptr<Queue> queue)
    : mDevice(std::move(device)), mQueue(std::move(queue)) {}

CommandBuffer::~CommandBuffer() {
  mDevice->release(GlObject::Query, mQueries[0]);
  mDevice->release(GlObject::Query, mQueries[1]);
  mDevice->releaseSync(static_cast<GLsync>(mFence));
}

// Runs once, at the first encoder or at commit, so even a buffer with no work has a start time for
// complete() to read.
void CommandBuffer::begin() {
  if (mBegun) return;
  mBegun = true;
  mDevice->bind();
  glCreateQueries(GL_TIMESTAMP, 2, mQueries);
  glQueryCounter(mQueries[0], GL_TIMESTAMP);
}

RenderEncoder CommandBuffer::render(const RenderPass& pass) {
  assert(mStatus == Status::Encoding && !pass.colors.empty() && pass.colors.size() <= MAX_COLOR_ATTACHMENTS);
  begin();
  // The first attachment sets the size for the whole pass; the others must match it.
  const Texture& first = *pass.colors[0].texture;
  // A window target is drawn in its window's framebuffer 0, with clip space turned over.
  const bool window = first.isWindow();
  assert(!window || pass.colors.size() == 1);
  GLuint framebuffer = 0;
  if (window) {
    mDevice->bindWindow(static_cast<EGLSurface>(first.windowSurface()));
  } else {
    std::vector<GLuint> textures;
    for (const auto& color : pass.colors) textures.push_back(color.texture->glName());
    framebuffer = mDevice->framebuffer(textures);
  }
  mDevice->turnClipSpace(window);
  RenderEncoder encoder(mDevice, framebuffer, window, first.width(), first.height());
  // drawnAs lets the attachments hold a band of a larger picture, and the shaders are given that
  // larger size. With drawnFrom = 200 the viewport starts at -200, so row 200 of the picture lands
  // on the attachment's row 0.
  const auto [width, height] = pass.drawnAs.value_or(std::pair{first.width(), first.height()});
  assert(pass.drawnAs || pass.drawnFrom == 0);
  assert(!window || pass.drawnFrom == 0);
  // A texture's row 0 is the bottom of GL's window space: rows above the attachments' first lie
  // below it.
  glViewport(0, -pass.drawnFrom, width, height);
  const std::array<float, 2> size{static_cast<float>(width), static_cast<float>(height)};
  mDevice->bindBytes(TARGET_BINDING, size.data(), sizeof size);
  glDisable(GL_BLEND);
  // The colour mask applies to clears as well, so it is opened before them.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  for (std::size_t i = 0; i < pass.colors.size(); ++i) {
    const auto& color = pass.colors[i];
    assert(color.texture->width() == first.width() && color.texture->height() == first.height());
    if (color.load != LoadAction::Clear) continue;
    const GLfloat value[4] = {static_cast<GLfloat>(color.clear.r), static_cast<GLfloat>(color.clear.g),
                              static_cast<GLfloat>(color.clear.b), static_cast<GLfloat>(color.clear.a)};
    // The clear ignores the viewport and so covers the whole attachment, even when only a band of
    // a larger picture is drawn.
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, static_cast<GLint>(i), value);
  }
  return encoder;
}

ComputeEncoder CommandBuffer::compute() {
  assert(mStatus == Status::Encoding);
  begin();
  return ComputeEncoder(mDevice);
}

void CommandBuffer::addCompletedHandler(std::function<void(CommandBuffer&)> handler) {
  // A handler added after completion runs at once, inside this call; the others wait for
  // complete().
  if (mStatus == Status::Completed) {
    handler(*this);
    return;
  }
  mHandlers.push_back(std::move(handler));
}

void CommandBuffer::commit() {
  if (mStatus != Status::Encoding) return;
  begin();
  glQueryCounter(mQueries[1], GL_TIMESTAMP);
  // The fence comes after the end timestamp, so once it has signalled both times are ready to
  // read.
  mFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // status() polls without flushing, so the fence has to be sent to the GPU here or it might never
  // signal.
  glFlush();
  mDevice->releaseCompiler();
  mStatus = Status::Committed;
  // The queue's reference keeps the buffer alive until it completes, even if the caller lets go of
  // it.
  if (auto queue = mQueue.lock()) queue->mPending.push_back(shared_from_this());
}

void CommandBuffer::waitUntilCompleted() {
  if (mStatus != Status::Committed) return;
  mDevice->bind();
  auto fence = static_cast<GLsync>(mFence);
  // Waits in slices of one second until the fence signals. A failed wait also leaves the loop, so
  // an error cannot hang it.
  while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
  }
  complete();
}

CommandBuffer::Status CommandBuffer::status() {
  if (mStatus == Status::Committed) {
    mDevice->bind();
    // A timeout of 0 only asks and never blocks. A failed wait counts as finished, or the buffer
    // would stay pending for good.
    GLenum state = glClientWaitSync(static_cast<GLsync>(mFence), 0, 0);
    if (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED || state == GL_WAIT_FAILED)
      complete();
  }
  return mStatus;
}

void CommandBuffer::complete() {
  auto keep = shared_from_this();  // the queue may hold the last reference
  GLuint64 start = 0, end = 0;
  glGetQueryObjectui64v(mQueries[0], GL_QUERY_RESULT, &start);
  glGetQueryObjectui64v(mQueries[1], GL_QUERY_RESULT, &end);
  // Nanoseconds to seconds: 2500000000 becomes 2.5.
  mStart = static_cast<double>(start) * 1e-9;
  mEnd = static_cast<double>(end) * 1e-9;
  // Set before the handlers run, so that one asking for the status or adding another handler finds
  // the buffer completed.
  mStatus = Status::Completed;
  if (auto queue = mQueue.lock()) {
    auto& pending = queue->mPending;
    pending.erase(std::remove(pending.begin(), pending.end(), keep), pending.end());
  }
  // Taken out first, so the list being walked cannot change under the loop.
  auto handlers = std::move(mHandlers);
  mHandlers.clear();
  for (auto& handler : handlers) handler(*this);
}

// ---- queue

std::shared_ptr<CommandBuffer> Queue::commandBuffer() {
  poll();
  return std::shared_ptr<CommandBuffer>(new CommandBuffer(mDevice, weak_from_this()));
}

// commandBuffer() calls this too, so handlers of finished buffers can run inside it. They may also
// commit new buffers, which join the pending list and are looked at on the next poll.
void Queue::poll() {
  auto pending = mPending;  // completing removes entries
  for (auto& buffer : pending) buffer->status();
}

}  // namespace marquo::gpu
