#include "engine/core/renderer.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include "engine/core/text_room.h"
#include "engine/text/laid_constants.h"
#include "platform/gpu/surface.h"
#include "platform/json/number_text.h"

namespace marquo {
namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::array<float, 4> floats(double a, double b, double c, double d) {
  return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)};
}

}  // namespace

Renderer::Renderer(std::shared_ptr<Shared> sharedResources, double width, double height,
                   double pixelsPerPoint)
    : mShared(std::move(sharedResources)),
      mWidth(width),
      mHeight(height),
      mScale(pixelsPerPoint),
      mTargets(*mShared->device, {static_cast<int>(std::round(width * pixelsPerPoint)),
                                  static_cast<int>(std::round(height * pixelsPerPoint))}),
      mGeometry(mShared->resources),
      mTiles(mShared, pixelsPerPoint),
      mText(mShared, mTargets, mLog, mTiles, width, height, pixelsPerPoint),
      mGlow(mShared, mTargets, mLog),
      mEffect(mShared, mTargets, mLog, mGlow, width, height, pixelsPerPoint) {
  auto cb = mShared->queue->commandBuffer();
  clearTextures(*cb, mTargets.made(), FRESH);
  cb->commit();
}

Renderer::~Renderer() = default;

FrameU Renderer::startFrame(const FrameState& st) const {
  const std::pair<int, int> size = mTargets.full;
  FrameU frame;
  frame.size = floats(size.first, size.second, size.first / 2.0, size.second / 2.0);
  frame.unlit = static_cast<float>(st.unlit);
  frame.night = static_cast<float>(st.night);
  frame.sparkleMean = static_cast<float>(K::sparkleMean());
  frame.fine = static_cast<float>(0.4 * mScale);
  return frame;
}

void Renderer::redrawOf(const FrameState& st) {
  const Geometry* g = st.block ? mGeometry.geometryOf(st, mWidth, mHeight) : nullptr;
  RedrawKey::of(st, g, mGeometry.layouts(), mHeight, mScale, mRedrawLaid, mRedrawNext);
}

const std::string& Renderer::signatureOf(const FrameState& st) {
  redrawOf(st);
  mRedrawNext.writeInto(mSignatureNext, mGeometry.key());
  return mSignatureNext;
}

bool Renderer::skips(const FrameState& st) {
  redrawOf(st);
  // A geometry laid out again from the key the last drawn frame had is the same layout.
  if (mRedrawNext.layout != mLastRedraw.layout && mGeometry.key() == mLastGeometryKey)
    mLastRedraw.layout = mRedrawNext.layout;
  return mRedrawNext.sameFrameAs(mLastRedraw);
}

void Renderer::offFrame(const FrameState& st, FrameU& frame, const std::shared_ptr<gpu::Texture>& target,
                        gpu::CommandBuffer& cb) {
  mLastSignature = "off";
  mLastRedraw.kind = RedrawKey::Kind::Off;
  const double W = mWidth, H = mHeight;
  const double p = st.even ? *st.even : std::min(std::max(W, H) / 2.16, std::min(W, H)) / 91 / 0.866 / 1.075;
  frame.pitch = static_cast<float>(mScale * p);
  // Nothing of the previous sign may show through: its text, its dots and its glow go.
  std::vector<std::shared_ptr<gpu::Texture>> stale{mTargets.textLayer};
  for (const auto& made : {mTargets.textGlow, mTargets.effectGlow, mTargets.effectDots, mTargets.textDots})
    if (made) stale.push_back(made);
  clearTextures(cb, stale, FRESH);
  mText.forget();
  compose(cb, frame, target);
}

void Renderer::boardFrame(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame) const {
  const Block& block = *st.block;
  const bool mirrored = st.look->mirror;
  frame.grid = {-at.columns / 2, -at.rows / 2, at.columns, at.rows};
  frame.pitch = static_cast<float>(mScale * g.pitch);
  frame.orbit = {static_cast<float>(mScale * at.orbitX), static_cast<float>(mScale * at.orbitY)};
  frame.t = static_cast<float>(st.t);
  frame.motion = static_cast<float>(mScale * at.motion * (mirrored ? -1 : 1));
  frame.layer = mTargets.textLeft;
  if (block.twinkle == Twinkle::Sparkle) frame.sparkle = 1;
  if (block.twinkle == Twinkle::Pulse) {
    const double f = st.t - std::trunc(st.t);
    frame.pulse = static_cast<float>(f < 0.6 ? 1 - 0.3 * std::sin(std::numbers::pi * f / 0.6) : 1);
  }
}

void Renderer::dotPasses(const Placement& at, const FrameU& frame, bool drawn, bool lit,
                         std::shared_ptr<gpu::CommandBuffer>& cb) {
  gpu::Device& device = *mShared->device;
  BoardTargets::dotField(mTargets.textDots, at, device, *cb);
  if (drawn) {
    BoardTargets::dotField(mTargets.effectDots, at, device, *cb);
    BoardTargets::dotField(mTargets.litDots, at, device, *cb);
  }
  const bool all = drawn && mTargets.effectDots && mTargets.litDots;
  auto dots =
      all ? cb->render({{gpu::ColorAttachment(mTargets.textDots), gpu::ColorAttachment(mTargets.litDots),
                         gpu::ColorAttachment(mTargets.effectDots)}})
          : cb->render(clearedPass(mTargets.textDots, FRESH));
  // Text that neither sparkles nor carries snow takes the passes without them.
  const Shared& s = *mShared;
  const bool plain = !(frame.sparkle > 0.5f) && !(frame.snow > 0);
  const auto& three = plain ? (lit ? s.dotsT2PlainLit : s.dotsT2Plain) : (lit ? s.dotsT2Lit : s.dotsT2);
  dots.setPipeline(all ? *three : *(plain ? s.dotsTPlain : s.dotsT));
  dots.setFragmentBytes(0, frame);
  dots.setFragmentTexture(0, *mTargets.textLayer);
  if (all) {
    dots.setFragmentTexture(1, *mTargets.effectLayer);
    dots.setFragmentTexture(2, lit ? *mTargets.skyLight : *s.empty);
  }
  dots.drawTriangle();
  dots.end();
  mLog.cut("dotsT", cb, *mShared->queue);
}

void Renderer::compose(gpu::CommandBuffer& cb, const FrameU& frame,
                       const std::shared_ptr<gpu::Texture>& target) {
  mLastFrame = frame;
  // Every pixel of the target is drawn, and each from its position alone: a target drawn band by
  // band is drawn, read out and shown one band after another.
  gpu::drawOverEveryPixel(target,
                          [&](const gpu::RenderPass& pass) { compose(cb, frame, pass, target->format()); });
}

void Renderer::compose(gpu::CommandBuffer& cb, const FrameU& frame, const gpu::RenderPass& pass,
                       gpu::PixelFormat format) {
  const Shared& s = *mShared;
  // Clearing the target first would only cost a pass over memory.
  auto encoder = cb.render(pass);
  // With an effect the board reads its whole glow, else the text glow inside its box.
  const bool whole = frame.fx > 0 && mTargets.wholeGlow;
  const bool bgra = format == gpu::PixelFormat::BGRA8;
  if (!whole)
    encoder.setPipeline(*(bgra ? s.composeBGRA : s.composeRGBA));
  else if (frame.light[3] > 0)
    encoder.setPipeline(*(bgra ? s.composeSkyBGRA : s.composeSkyRGBA));
  else
    encoder.setPipeline(*(bgra ? s.composeFxBGRA : s.composeFxRGBA));
  encoder.setFragmentBytes(0, frame);
  encoder.setFragmentBytes(1, ComposeU::of(frame, Placement::spacing(frame.pitch * 1.075f)));
  encoder.setFragmentTexture(0, *mTargets.textLayer);
  // A glow the board has not drawn yet reads as none.
  encoder.setFragmentTexture(1, mTargets.textGlow ? *mTargets.textGlow : *s.empty);
  encoder.setFragmentTexture(2, whole ? *mTargets.wholeGlow : *s.emptyField);
  encoder.setFragmentTexture(3, mTargets.effectDots ? *mTargets.effectDots : *s.emptyField);
  // The lit dots: the text's alone, or with an effect drawn, the text and effect dots together.
  const std::shared_ptr<gpu::Texture>& lit =
      frame.fx > 0 && mTargets.litDots ? mTargets.litDots : mTargets.textDots;
  encoder.setFragmentTexture(4, lit ? *lit : *s.emptyField);
  encoder.setFragmentTexture(5, *s.dither);
  encoder.drawTriangle();
  encoder.end();
}

void Renderer::encode(const FrameState& st, const std::shared_ptr<gpu::Texture>& target,
                      gpu::CommandBuffer& first) {
  const auto start = std::chrono::steady_clock::now();
  std::shared_ptr<gpu::CommandBuffer> cb = first.shared_from_this();
  mEffect.clearBodies();
  mTiles.trimBytes();
  FrameU frame = startFrame(st);

  const Geometry* g = st.block && st.look ? mGeometry.geometryOf(st, mWidth, mHeight) : nullptr;
  const std::optional<Placement> at =
      g ? std::optional(Placement::of(st, *g, mWidth, mHeight, mScale, mTargets.full)) : std::nullopt;
  // No dot field, no board: it shows as off.
  if (!g || !BoardTargets::dotField(mTargets.textDots, *at, *mShared->device, *cb)) {
    offFrame(st, frame, target, *cb);
    mCpuMs = millisecondsSince(start);
    return;
  }
  const Look& look = *st.look;
  const Def* def = Effects::find(st.block->effect.text());
  if (def && def->role.skyScene)
    mEffect.textRoom() = textRoomOf(g->laid, st.place, mWidth, mHeight, at->margin, g->motion.amp,
                                    3 * g->blur + 0.014 * mHeight,
                                    look.temp ? std::optional<double>(g->pitch * 1.075) : std::nullopt,
                                    look.mirror ? Mirror::mirrored : Mirror::none);

  mLastSignature = signatureOf(st);
  mLastRedraw = mRedrawNext;
  mLastGeometryKey = mGeometry.key();
  boardFrame(st, *g, *at, frame);
  // The text's strips not made yet are drawn on threads of their own while the effect's passes
  // are encoded, which neither read the text layer nor write what it reads; the text layer then
  // waits for them.
  mText.drawAhead(st, *g, *at, mGeometry.layouts());

  bool drawn = false, lit = false;
  if (def) {
    mEffect.resolve(st.block->effect.text(), *g, st);
    if (mEffect.fx() && mTargets.effectLayersMade(*mShared->device, *cb)) {
      // Frames of text alone (those before the effect's pictures were ready) drew with these;
      // with the effect shown the board reads none of them, and they are let go before the
      // effect's own are linked. A frame of text alone links them again.
      const Shared& s = *mShared;
      if (!mEffectDrawn)
        for (const auto& pipeline :
             {s.composeBGRA, s.composeRGBA, s.rowsL, s.glow, s.downL, s.dotsT, s.dotsTPlain})
          pipeline->release();
      lit = mEffect.encode(st, *g, *at, frame, cb);
      drawn = true;
    }
  }
  mEffectDrawn = drawn;
  mText.encode(st, *g, *at, frame, cb);
  dotPasses(*at, frame, drawn, lit, cb);
  mGlow.encode(frame, *at, g->pitch * mScale, drawn, *mText.drawn(), cb);
  compose(*cb, frame, target);
  mLog.cut("compose", cb, *mShared->queue);
  mCpuMs = millisecondsSince(start);
}

}  // namespace marquo
