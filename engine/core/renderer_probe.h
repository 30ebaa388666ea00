#pragma once
// A read-only view into a renderer's stages for tests and benchmarks: its targets, the last
// frame block, the resolved effect, its caches and where its text lies. Nothing of the engine
// itself uses it.
#include "engine/core/renderer.h"

namespace marquo {

class RendererProbe {
 public:
  explicit RendererProbe(Renderer& renderer) : mRenderer(renderer) {}

  const BoardTargets& targets() const { return mRenderer.mTargets; }
  // The targets, to make one a test draws into before the renderer has.
  BoardTargets& changeTargets() { return mRenderer.mTargets; }
  // The frame block the last composition read.
  const FrameU& lastFrame() const { return mRenderer.mLastFrame; }
  const std::optional<EffectStage::Fx>& fx() const { return mRenderer.mEffect.fx(); }
  const Effects::TextRoom& textRoom() const { return mRenderer.mEffect.textRoom(); }
  const std::optional<Geometry>& geometry() const { return mRenderer.mGeometry.cached(); }
  const std::optional<std::vector<DrawnQuad>>& drawnQuads() const { return mRenderer.mText.drawn(); }

  // The stages, to drive one on its own.
  const Geometry* geometryOf(const FrameState& st) {
    return mRenderer.mGeometry.geometryOf(st, mRenderer.mWidth, mRenderer.mHeight);
  }
  void resolveEffect(const std::string& name, const Geometry& g, const FrameState& st) {
    mRenderer.mEffect.resolve(name, g, st);
  }
  EffectStage& effect() { return mRenderer.mEffect; }
  // The resolved effect, to change its program in a test.
  std::optional<EffectStage::Fx>& changeFx() { return mRenderer.mEffect.mFx; }
  // The ring of instance buffers, and the one the last frame wrote.
  const std::vector<std::shared_ptr<gpu::Buffer>>& instanceRing() const { return mRenderer.mEffect.mRing; }
  const std::shared_ptr<gpu::Buffer>& lastInstances() const {
    return mRenderer.mEffect.mRing[mRenderer.mEffect.mRingAt];
  }
  EffectAtlases& atlases() { return mRenderer.mEffect.atlases(); }
  TextTiles& tiles() { return mRenderer.mTiles; }
  GlowPasses& glow() { return mRenderer.mGlow; }
  void compose(gpu::CommandBuffer& cb, const FrameU& frame, const std::shared_ptr<gpu::Texture>& target) {
    mRenderer.compose(cb, frame, target);
  }
  // Overwrites the CPU time of the last frame, so that a test can tell whether a frame was
  // encoded since.
  void setCpuMs(double ms) { mRenderer.mCpuMs = ms; }

 private:
  Renderer& mRenderer;
};

inline RendererProbe probeOf(Renderer& renderer) {
  return RendererProbe(renderer);
}

}  // namespace marquo
