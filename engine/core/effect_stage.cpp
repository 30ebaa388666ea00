/*
 * Turns one named effect into draws on the board's effect layer. A frame first resolves the name
 * into mFx, which is kept from frame to frame while its key and clock origin hold, and then
 * encodes it; encoding reads mFx and the frame's look unchecked, so both must be present. Within
 * encoding, instances are written to a buffer, the sky's bodies and light are read back from them,
 * and only then are the quads trimmed and drawn. The light found this way feeds the closing sky
 * light pass.
 */
#include "engine/core/effect_stage.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/atlas_key.h"
#include "engine/core/sprite_draws.h"
#include "engine/effects/sky/solar.h"
#include "platform/cal/zone_offset.h"

namespace marquo {
namespace {

std::array<float, 4> floats(double a, double b, double c, double d) {
  return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)};
}

bool hidden(const Float4& v) {
  return v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0;
}

// The weight of the snow cap that a weather plan settles on the text's dots at t.
float snowOn(const std::optional<WeatherPlan>& plan, double t) {
  if (!plan || !plan->cap) return 0;
  const double w = plan->weights(t)[4];
  // The cap grows along a smooth step over 600 units of settled time: at 300, x is 0.5 and the
  // step gives 0.5, so the weight is w × (0.2 + 0.3), half of w. Past 600 it stays at 0.8 w.
  const double s = plan->settled(t) / 600;
  const double x = s < 0 ? 0 : std::min(1.0, s);
  return static_cast<float>(w * (0.2 + 0.6 * x * x * (3 - 2 * x)));
}

}  // namespace

// The parameter is copied into mShared and moved only into mAtlases, the member initialised last,
// so nothing reads it once it is empty.
EffectStage::EffectStage(std::shared_ptr<Shared> shared, BoardTargets& targets, PassLog& log,
                         GlowPasses& glow, double W, double H, double scale)
    : mShared(shared),
      mTargets(targets),
      mLog(log),
      mGlow(glow),
      mWidth(W),
      mHeight(H),
      mScale(scale),
      mAtlases(std::move(shared)) {}

std::optional<EffectStage::Inputs> EffectStage::inputsOf(const Def& def, const Geometry& g,
                                                         const FrameState& st) {
  const bool isSky = def.role.skyScene;
  const double u = g.fxUnit;
  // An effect scale of 0, NaN or infinity leaves no unit to size the effect by: it draws nothing.
  if (!(u > 0 && std::isfinite(u))) return std::nullopt;
  Inputs in;
  Geo& geo = in.geo;
  geo.w = mWidth / u;
  geo.h = mHeight / u;
  // The canvas area as a share of 304500 square units: 609000 gives 2, while very small or large
  // views stop at 0.6 and 3.
  geo.ar = std::clamp(geo.w * geo.h / 304500, 0.6, 3.0);
  geo.plane = g.planeScale;
  // Weather enters the geometry of a sky only, so encode, which takes the snow cap from there,
  // gives other effects none.
  if (isSky && st.look) geo.wx = st.look->weather;
  // A pointer to this stage's own member, not part of the key: a kept effect sees the text move
  // without being built again, but the stage must keep its address while mFx lives.
  if (isSky) geo.room = &mTextRoom;
  const double p = g.pitch * 1.075 * mScale;
  double q = 0.866 * p;
  // When the dot spacing is a whole number of pixels, the row spacing is made whole too: p = 8
  // gives 6.928, then 7. At scale 2 and unit 1 the grid is 4 by 3.5 effect units.
  if (std::fabs(p - std::round(p)) <= 0.01) q = std::round(q);
  geo.grid = {p / mScale / u, q / mScale / u};

  if (isSky) {
    in.offset = std::round(cal::zoneOffset(st.cal, st.now) / 1000);
    const double wallMs = st.now + 1000 * in.offset;
    // The local wall time at engine second 0. It stays put while both clocks advance together,
    // which lets resolve detect a clock that jumped.
    in.wall = Wall{wallMs - 1000 * st.t, 1};
    in.day = Sky::day(wallMs, in.offset / 60, st.cal.zone(), mShared->resources->zones());
  }
  in.blur = isSky ? 0 : g.blur / u;
  return in;
}

void EffectStage::resolve(std::string_view name, const Geometry& g, const FrameState& st) {
  const Def* def = Effects::find(name);
  const std::optional<Inputs> in = def ? inputsOf(*def, g, st) : std::nullopt;
  if (!in) {
    mFx.reset();
    return;
  }
  // Written into a buffer the stage keeps, so that a frame with an unchanged effect allocates
  // no key.
  std::string& key = mKeyNext;
  AtlasKey{.effect = name,
           .w = in->geo.w,
           .h = in->geo.h,
           .blur = in->blur,
           .plane = in->geo.plane,
           .day = in->day,
           .offset = in->offset,
           .weather = in->geo.wx ? &*in->geo.wx : nullptr,
           .grid = in->geo.grid}
      .writeInto(key);

  // The atlas and program stay while the key does, but the sky's program reads the time of day
  // from the wall clock's origin it was built with, so a moved origin builds it again.
  const bool wallMoved =
      in->wall && mFx && mFx->wall && std::fabs(mFx->wall->wall0 - in->wall->wall0) > WALL_SLACK;
  // The origin is compared with the one used at the last build, not with the last frame's, so
  // small drifts add up: two of 600 ms make 1200 and cause a new build.
  if (mFx && mFx->key == key && !wallMoved) return;

  const EffectAtlases::Atlas* entry = mAtlases.atlasFor(key, *def, in->geo, in->day, in->blur);
  if (!entry) {
    // The same effect keeps drawing its previous atlas until the new one lands.
    if (!(mFx && AtlasKey::isOf(mFx->key, name))) mFx.reset();
    return;
  }
  Inst inst = def->build(in->geo, entry->baked, in->wall, in->day);
  // The key is copied rather than moved, so mKeyNext keeps its storage for the next frame.
  mFx = Fx{key, entry->atlas, entry->baked, entry->drawn, std::move(inst), *def, in->geo, in->wall, in->day};
}

// The first three calls each add a buffer; from the fourth on they are reused in turn, so the
// contents handed out by the two calls before stay untouched. One that is too short is replaced at
// twice the need, which spares a slowly growing count repeated replacements.
std::shared_ptr<gpu::Buffer> EffectStage::nextBuffer(std::size_t n) {
  if (mRing.size() < 3) {
    mRing.push_back(mShared->device->makeBuffer(std::max<std::size_t>(4096, n)));
    mRingAt = mRing.size() - 1;
    return mRing.back();
  }
  mRingAt = (mRingAt + 1) % 3;
  if (mRing[mRingAt]->length() < n) mRing[mRingAt] = mShared->device->makeBuffer(2 * n);
  return mRing[mRingAt];
}

SpriteU EffectStage::spriteBlock(const FrameState& st, const Geometry& g, const Placement& at) const {
  SpriteU sprite;
  sprite.unit = {static_cast<float>(g.fxUnit), static_cast<float>(mScale)};
  sprite.flip = st.look->mirror ? 1 : 0;
  sprite.width = static_cast<float>(mWidth);
  sprite.orbit = {static_cast<float>(at.orbitX), static_cast<float>(at.orbitY)};
  sprite.frontScale = mFx->def.role.front ? 0.78f : 1.0f;
  sprite.atlas = {static_cast<float>(mFx->atlas->width()), static_cast<float>(mFx->atlas->height())};
  return sprite;
}

void EffectStage::fillInstances(InstU* out, int n, double t) {
  const Inst& inst = mFx->inst;
  // Worked out once per frame and passed to every instance's callbacks; p stays null for a program
  // without this step.
  const std::optional<Pre> pre = inst.pre ? std::optional<Pre>(inst.pre(t)) : std::nullopt;
  const Pre* p = pre ? &*pre : nullptr;
  const auto& rects = mFx->baked.rects;
  mKinds.assign(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    int k = 0;
    bool known = true;
    // The function takes precedence over the table, and with neither every instance is of kind 0.
    // Instances past the end of the table are hidden.
    if (inst.kind) {
      k = inst.kind(i, t, p);
    } else if (inst.kindOf) {
      known = static_cast<std::size_t>(i) < inst.kindOf->size();
      if (known) k = (*inst.kindOf)[static_cast<std::size_t>(i)];
    }
    // A kind without a baked cell is hidden rather than read past the end of the cells.
    if (!known || k < 0 || static_cast<std::size_t>(k) >= rects.size()) {
      out[i] = InstU{};
      continue;
    }
    out[i] = InstU{inst.xf(i, t, p), inst.col(i, t, p), rects[static_cast<std::size_t>(k)]};
    // A hidden instance keeps -1, which makes encode skip it when trimming cells.
    if (!hidden(out[i].xf)) mKinds[static_cast<std::size_t>(i)] = k;
  }
}

// Must run before encode trims the cells, because centres are measured from the full cell.
void EffectStage::readBodies(const InstU* out, int n, const FrameState& st, const Geometry& g,
                             const Placement& at, FrameU& frame) {
  const Role& role = mFx->def.role;
  if (role.bodies.empty()) return;
  const double unit = g.fxUnit, scale = mScale;
  const bool mirrored = st.look->mirror;
  auto centre = [&](const InstU& v) {
    const auto a = static_cast<double>(v.xf[0]);
    // The corner plus half the scaled cell: x = 10, scale 0.5, width 40 and unit 2 give (10 + 10)
    // × 2 = 40 points. Mirrored in a view 300 wide that is 260; the orbit is added after
    // mirroring, so its direction is not reversed.
    double cx = (static_cast<double>(v.xf[2]) + a * static_cast<double>(v.cell[2]) / 2) * unit;
    const double cy = (static_cast<double>(v.xf[3]) + a * static_cast<double>(v.cell[3]) / 2) * unit;
    if (mirrored) cx = mWidth - cx;
    return std::array<double, 2>{(cx + at.orbitX) * scale, (cy + at.orbitY) * scale};
  };
  auto visible = [](const InstU& v) { return v.col[3] > 0 && !hidden(v.xf); };
  // The first body's light falls on the board.
  const Role::Body& first = role.bodies.front();
  // If the first body is missing or invisible, the frame's light stays as the caller set it.
  if (n > first.instance && visible(out[first.instance])) {
    const InstU& v = out[first.instance];
    const auto c = centre(v);
    frame.light = floats(c[0], c[1], static_cast<double>(v.xf[0]) * (first.radius / 2) * unit * scale * 1.3,
                         static_cast<double>(v.col[3]) * 0.5);
    frame.lightColor = v.col;
  }
  int last = 0;
  for (const Role::Body& body : role.bodies) last = std::max(last, body.instance);
  // Bodies are listed only when the frame has an instance for each of them; the light above does
  // not depend on this.
  if (n <= last) return;
  for (const Role::Body& body : role.bodies) {
    const InstU& v = out[body.instance];
    if (!visible(v)) continue;
    const auto c = centre(v);
    mBodies.push_back(
        SkyBody{c[0], c[1], body.radius * static_cast<double>(v.xf[0]) * unit * scale, v.col, body.sun});
  }
}

bool EffectStage::encode(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame,
                         std::shared_ptr<gpu::CommandBuffer>& cb) {
  const Role& role = mFx->def.role;
  frame.fx = 1;
  frame.front = role.front ? 1 : 0;
  frame.snow = snowOn(mFx->geo.wx, st.t);
  frame.tuneG = 4.3f;
  const SpriteU sprite = spriteBlock(st, g, at);

  // Optional because the pass may have to be ended and reopened between field and sprites.
  std::optional<gpu::RenderEncoder> encoder;
  // A field draws every texel of the layer without blending, so the layer is cleared only for an
  // effect without one.
  encoder.emplace(cb->render(
      mFx->def.field ? gpu::RenderPass{{gpu::ColorAttachment(mTargets.effectLayer, gpu::LoadAction::Load)}}
                     : clearedPass(mTargets.effectLayer, FRESH)));
  if (mFx->def.field) {
    const FieldUniforms uniforms = mFx->def.field(mFx->geo, st.t, mFx->wall, mFx->day);
    encoder->setPipeline(mShared->fieldOf(uniforms.kind));
    encoder->setVertexBytes(0, uniforms);
    encoder->setVertexBytes(1, sprite);
    encoder->setVertexBytes(2, frame);
    encoder->setFragmentBytes(0, uniforms);
    encoder->setFragmentBytes(1, sprite);
    encoder->drawStrip(4);
    if (mLog.passes()) {
      encoder->end();
      encoder.reset();
      mLog.cut("field", cb, *mShared->queue);
      // Loads the layer, since a clear here would erase the field just drawn.
      encoder.emplace(cb->render({{gpu::ColorAttachment(mTargets.effectLayer, gpu::LoadAction::Load)}}));
    }
  }

  // With no instances the pass still runs, so an effect without a field leaves a cleared layer,
  // not the last frame's picture.
  if (const int n = std::max(0, mFx->inst.n); n > 0) {
    std::shared_ptr<gpu::Buffer> buffer = nextBuffer(static_cast<std::size_t>(n) * sizeof(InstU));
    auto* out = static_cast<InstU*>(buffer->contents());
    fillInstances(out, n, st.t);
    readBodies(out, n, st, g, at, frame);
    // Each instance draws only the part of its cell that holds anything (the blur's margin is
    // mostly transparent): the same atlas point at every pixel, a quarter fewer fragments.
    if (mFx->drawn.size() == mFx->baked.rects.size())
      for (int i = 0; i < n; ++i)
        if (const int k = mKinds[static_cast<std::size_t>(i)]; k >= 0)
          out[i] = out[i].within(mFx->drawn[static_cast<std::size_t>(k)]);

    // Bound after readBodies, which may have set the light, and needed anew when the log reopened
    // the pass.
    encoder->setVertexBytes(2, frame);
    encoder->setFragmentTexture(0, *mFx->atlas);
    SpriteDraws::encode(*encoder, *mShared->sprite, *mShared->spriteDot, *buffer, out, n, sprite,
                        static_cast<double>(frame.size[0]), mTargets.effectLayer->width());
  }
  encoder->end();
  encoder.reset();
  mLog.cut("sprites", cb, *mShared->queue);

  if (!role.lightsBoard) return false;
  // Comes after the sprites because it works from the light that readBodies put into the frame.
  mGlow.skyLight(*cb, frame, static_cast<float>(g.fxUnit * 120 * mScale / 32));
  mLog.cut("skyLight", cb, *mShared->queue);
  return true;
}

}  // namespace marquo
