#include "engine/core/sign_engine.h"

#include <chrono>
#include <climits>
#include <cmath>

#include "engine/content/samples.h"
#include "engine/text/layout_geometry.h"

namespace marquo {

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double systemMilliseconds() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Draws the frame pass by pass, each pass committed and timed on its own, and waits for all of
// them: the GPU time of the frame in ms, and of each pass in `passMs`.
double encodeTimed(Renderer& renderer, const FrameState& st, const std::shared_ptr<gpu::Texture>& target,
                   gpu::CommandBuffer& cb, std::vector<SignEngine::PassTime>& passMs) {
  renderer.startPassLog();
  renderer.encode(st, target, cb);
  auto log = std::move(*renderer.takePassLog());
  passMs.clear();
  if (log.empty()) {
    // A frame that logged no pass (the empty board) left its work in the first buffer: it
    // still has to reach the GPU before the picture is read.
    cb.commit();
    cb.waitUntilCompleted();
    return (cb.gpuEndTime() - cb.gpuStartTime()) * 1000;
  }
  log.back().cb->waitUntilCompleted();
  double total = 0;
  for (const auto& pass : log) {
    pass.cb->waitUntilCompleted();  // already done: passes complete in order
    const double ms = (pass.cb->gpuEndTime() - pass.cb->gpuStartTime()) * 1000;
    passMs.push_back({pass.label, ms});
    total += ms;
  }
  return total;
}

}  // namespace

SignEngine& SignEngine::shared() {
  static SignEngine* engine = new SignEngine();  // lives as long as the process
  return *engine;
}

SignEngine::SignEngine() : SignEngine(steadySeconds, systemMilliseconds) {}

SignEngine::SignEngine(MediaClock mediaClock, WallClock wallClock)
    : SignEngine(Resources::of(defaultBundle()), std::move(mediaClock), std::move(wallClock)) {}

SignEngine::SignEngine(std::shared_ptr<const Resources> resources, MediaClock mediaClock, WallClock wallClock)
    : mResources(resources ? std::move(resources) : Resources::of(defaultBundle())),
      mMediaClock(mediaClock ? std::move(mediaClock) : MediaClock(steadySeconds)),
      mWallClock(wallClock ? std::move(wallClock) : WallClock(systemMilliseconds)),
      mContent(SignContent::sample("en", mWallClock())),
      mPassTime(
          [this](const Block& block) { return passSeconds(block, mPassSize.first, mPassSize.second); }) {
  mGpu = Shared::make(gpu::Device::systemDefault(), mResources);
}

SignEngine::~SignEngine() {
  for (auto& [key, entry] : mViews)
    if (auto view = entry.view.lock(); view && view->delegate == this) view->delegate = nullptr;
}

Bundle SignEngine::defaultBundle() {
  return Resources::defaultBundle();
}
void SignEngine::setDefaultBundle(Bundle bundle) {
  Resources::setDefaultBundle(std::move(bundle));
}

double SignEngine::passSeconds(const Block& block, double W, double H) const {
  return Layout::passSeconds(*mResources, block, W, H);
}

std::shared_ptr<gpu::Device> SignEngine::device() const {
  return mGpu ? mGpu->device : nullptr;
}

std::shared_ptr<Renderer> SignEngine::rendererOf(const view::View& view) const {
  auto found = mViews.find(&view);
  return found == mViews.end() ? nullptr : found->second.renderer;
}

void SignEngine::attach(const std::shared_ptr<view::View>& view) {
  if (!mGpu || !view) return;
  view->device = mGpu->device;
  view->colorPixelFormat = gpu::PixelFormat::BGRA8;
  view->framebufferOnly = true;
  view->delegate = this;
  view->preferredFramesPerSecond = 60;
  view->paused = !mRunning;
  mViews[view.get()] = Entry{view, nullptr};
}

void SignEngine::detach(view::View& view) {
  mViews.erase(&view);
  if (view.delegate == this) view.delegate = nullptr;
  view.paused = true;
}

void SignEngine::start() {
  if (mRunning) return;
  mRunning = true;
  mStartedAt = mediaNow();
  mSince = 0;
  mCueKey.clear();
  mPlayer = Player(mOptions.seed);
  mLastState.reset();
  for (auto& [key, entry] : mViews)
    if (auto view = entry.view.lock()) view->paused = false;
}

void SignEngine::stop() {
  if (!mRunning) return;
  mRunning = false;
  for (auto& [key, entry] : mViews) {
    if (auto view = entry.view.lock()) view->paused = true;
    entry.renderer.reset();
  }
}

void SignEngine::restart() {
  mPlayer = Player(mOptions.seed);
  mCueKey.clear();
  mLastState.reset();
  mSince = 0;
}

void SignEngine::setContent(SignContent content) {
  if (content == mContent) return;
  mContent = std::move(content);
  ++mContentRevision;
  mPlayer = Player(mOptions.seed);
  mCueKey.clear();
}

void SignEngine::setOptions(SignOptions options) {
  const bool newSeed = options.seed != mOptions.seed;
  mOptions = std::move(options);
  if (newSeed) mPlayer = Player(mOptions.seed);
}

SignEngine::Clock SignEngine::clock() const {
  Clock c;
  c.t = mRunning ? mediaNow() - mStartedAt : 0;
  c.now = mOptions.fixedNow ? *mOptions.fixedNow + c.t * 1000 : mWallClock();
  return c;
}

void SignEngine::drawableSizeWillChange(view::View& view, int, int) {
  if (auto found = mViews.find(&view); found != mViews.end()) found->second.renderer.reset();
}

void SignEngine::draw(view::View& view) {
  // 1. Only a running engine with GPU resources draws, and only views it knows.
  if (!mRunning || !mGpu) return;
  auto found = mViews.find(&view);
  if (found == mViews.end()) return;
  Entry& entry = found->second;

  // 2. The view's size in points.
  const double W = view.width(), H = view.height();
  if (!(W > 0) || !(H > 0)) return;

  // 3. Pixels per point, from the drawable when it has a width.
  const int drawableWidth = view.drawableSize().first;
  const double scale = drawableWidth > 0 ? drawableWidth / W : view.windowScale().value_or(2);

  // 4. One renderer per view and size.
  if (!entry.renderer || entry.renderer->width() != W || entry.renderer->height() != H ||
      entry.renderer->scale() != scale) {
    entry.renderer = std::make_shared<Renderer>(mGpu, W, H, scale);
    entry.renderer->setAsyncBake(true);
  }
  Renderer& renderer = *entry.renderer;

  // 5. The frame's state at the engine time now.
  const double t = mediaNow() - mStartedAt;
  const FrameState& st = resolve(t, W, H, scale);

  // 6. Finished buffers hand in their GPU times first.
  mGpu->queue->poll();

  // 7. A frame whose picture cannot have changed is neither encoded nor presented (nor given a
  // command buffer).
  if (renderer.skips(st)) return;
  auto cb = mGpu->queue->commandBuffer();
  if (!cb) return;

  // 8. The drawable must have the renderer's size; otherwise a size change is under way. The
  // frame's last pass draws every pixel of it, so a window shown through shared memory takes it
  // band by band and holds no texture of its whole size.
  auto drawable = view.currentBandedDrawable();
  if (!drawable || drawable->width() != renderer.full().first || drawable->height() != renderer.full().second)
    return;

  // 9. Encode (a drawable drawn band by band is on the screen when this returns).
  renderer.encode(st, drawable, *cb);

  // 10. The GPU time, written when the buffer completes, if the engine still exists.
  cb->addCompletedHandler([cell = std::weak_ptr<double>(mLastGPU)](gpu::CommandBuffer& done) {
    if (auto gpuMs = cell.lock()) *gpuMs = (done.gpuEndTime() - done.gpuStartTime()) * 1000;
  });

  // 11. Commit, present (nothing more for a drawable drawn band by band), and keep the CPU time
  // of the encode.
  cb->commit();
  view.present(drawable);
  mLastCPU = renderer.cpuMs();
}

void SignEngine::dropOffscreen() {
  mOffscreen.reset();
}

SignEngine::Snapshot SignEngine::snapshot(double W, double H, double scale, double t, Readback readback) {
  const bool read = readback == Readback::Image;
  if (!mGpu) return {};
  // A still needs whole pixels the device can hold: a size or scale that is NaN, not positive or
  // too large gives nothing, before any pixel count is taken from it.
  const double widthPx = std::round(W * scale), heightPx = std::round(H * scale);
  if (!(widthPx >= 1 && heightPx >= 1 && widthPx <= INT_MAX && heightPx <= INT_MAX)) return {};
  if (!std::isfinite(t)) return {};  // no moment to draw
  if (!mOffscreen || mOffscreen->r->width() != W || mOffscreen->r->height() != H ||
      mOffscreen->r->scale() != scale) {
    mOffscreen.reset();
    auto texture = mGpu->device->makeTexture(static_cast<int>(widthPx), static_cast<int>(heightPx),
                                             gpu::PixelFormat::RGBA8);
    if (!texture) return {};
    mOffscreen = Offscreen{std::make_shared<Renderer>(mGpu, W, H, scale), texture};
  }
  Renderer& renderer = *mOffscreen->r;
  const auto& target = mOffscreen->tex;
  // A still that is read back bakes its effect atlases on the spot, so that the image is whole.
  renderer.setAsyncBake(!read);

  const FrameState& st = resolve(t, W, H, scale);
  auto cb = mGpu->queue->commandBuffer();
  if (!cb) return {};

  Snapshot shot;
  if (passTimes) {
    shot.gpuMs = encodeTimed(renderer, st, target, *cb, mPassMs);
  } else {
    renderer.encode(st, target, *cb);
    cb->commit();
    cb->waitUntilCompleted();
    shot.gpuMs = (cb->gpuEndTime() - cb->gpuStartTime()) * 1000;
  }
  mBodies = renderer.bodies();

  if (read) {
    // The read-back becomes the image's own pixels, not a copy of them.
    draw::Bitmap image(target->width(), target->height(), target->readBytes());
    if (!image.empty()) shot.image = std::move(image);
  }
  shot.cpuMs = renderer.cpuMs();
  return shot;
}

}  // namespace marquo
