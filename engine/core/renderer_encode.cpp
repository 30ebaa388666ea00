// The frame encoding: the redraw signature, the text quads, the effect's field and sprites,
// the LED dot fields, the glow and the final composition of the board.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "engine/core/renderer.h"
#include "engine/effects/thermo.h"
#include "engine/text/laid_constants.h"
#include "platform/json/number_text.h"

namespace marquo {

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::array<float, 4> floats(double a, double b, double c, double d) {
  return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)};
}

// The part of a one-strip tile's texture that its core covers: all of it at full resolution, a
// hair less where a coarser grid rounded the texture up.
std::array<float, 4> wholeTexture(const Renderer::Tile& tile) {
  return floats(0, 0, tile.core.width / (tile.tex->width() * tile.texel),
                tile.core.height / (tile.tex->height() * tile.texel));
}

bool hidden(const Float4& v) {
  return v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0;
}

// Two quad lists draw the same text layer.
bool sameQuads(const std::vector<Renderer::DrawnQuad>& a, const std::vector<Renderer::DrawnQuad>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.tex == y.tex && x.quad == y.quad;
         });
}

// The box (x0, y0, x1, y1) round the rectangles (x, y, width, height) that `rect` takes from each
// quad, grown by `pad` on every side and moved `shift` along x; empty (x0 > x1) without quads.
template <class Quads, class Part>
std::array<float, 4> boxRound(const Quads& quads, Part rect, float pad, float shift) {
  std::optional<draw::Rect> box;
  for (const auto& q : quads) {
    const std::array<float, 4>& r = rect(q);
    const draw::Rect each{r[0], r[1], r[2], r[3]};
    box = box ? box->united(each) : each;
  }
  if (!box) return {1e9f, 1e9f, -1e9f, -1e9f};
  const draw::Rect grown = box->insetBy(-pad, -pad);
  const double along = shift;
  return floats(grown.x + along, grown.y, grown.maxX() + along, grown.maxY());
}

// Draws `inside` over `box` (x0, y0, x1, y1) and `around` over the rest of a w × h target: the
// bands above and below the box and to its left and right. An empty box takes `around` all over.
void drawAround(gpu::RenderEncoder& encoder, const gpu::RenderPipeline& inside,
                const gpu::RenderPipeline& around, const std::array<int, 4>& box, int w, int h) {
  encoder.setPipeline(around);
  if (box[2] <= box[0] || box[3] <= box[1]) {
    encoder.setScissor(0, 0, w, h);
    encoder.drawTriangle();
    return;
  }
  for (const std::array<int, 4>& band :
       {std::array{0, 0, w, box[1]}, std::array{0, box[3], w, h}, std::array{0, box[1], box[0], box[3]},
        std::array{box[2], box[1], w, box[3]}}) {
    if (band[2] <= band[0] || band[3] <= band[1]) continue;
    encoder.setScissor(band[0], band[1], band[2], band[3]);
    encoder.drawTriangle();
  }
  encoder.setPipeline(inside);
  encoder.setScissor(box[0], box[1], box[2], box[3]);
  encoder.drawTriangle();
}

}  // namespace

ComposeU ComposeU::of(const FrameU& frame, std::array<float, 2> step) {
  ComposeU c;
  c.step = step;
  c.inverse = {1 / step[0], 1 / step[1]};
  c.centre = {frame.size[0] / 2 + frame.orbit[0], frame.size[1] / 2 + frame.orbit[1]};
  c.radius = 0.5f * frame.tuneF * step[0];
  c.rim = 0.5f / std::max(frame.fine, 0.5f);
  c.bump = frame.tuneD * 0.5f;
  c.halo = frame.tuneC;
  c.hot = 1 / std::max(c.radius, 1.0f);
  c.unlit = frame.unlit * frame.night;
  c.light = frame.light[3] > 0 ? frame.light[3] * 0.5f * frame.night : 0;
  c.reach = 1 / std::max(frame.light[2], 1.0f);
  c.glow = frame.tuneA;
  return c;
}

InstU InstU::within(const Float4& part) const {
  InstU drawn = *this;
  // A point of the cell at `local` from its corner lands at xf.zw + R local (R the turn and scale
  // of xf); the part's corner is `offset` from the cell's.
  const float ox = part[0] - cell[0], oy = part[1] - cell[1];
  drawn.xf[2] += xf[0] * ox - xf[1] * oy;
  drawn.xf[3] += xf[1] * ox + xf[0] * oy;
  drawn.cell = part;
  return drawn;
}

Renderer::~Renderer() = default;

FrameU Renderer::startFrame(const FrameState& st) const {
  FrameU frame;
  frame.size = floats(full.first, full.second, full.first / 2.0, full.second / 2.0);
  frame.unlit = static_cast<float>(st.unlit);
  frame.night = static_cast<float>(st.night);
  frame.sparkleMean = static_cast<float>(K::sparkleMean());
  frame.fine = static_cast<float>(0.4 * scale);
  return frame;
}

const std::string& Renderer::signatureOf(const FrameState& st) {
  std::string& key = signatureNext;
  key.clear();
  if (!st.block) return key = "off";
  const Geometry* g = geometry(st);
  if (!g) return key;
  const Block& block = *st.block;
  if (g->motion.amp != 0 || block.twinkle != "off" || block.effect != "none" || st.textDrift) return key;

  key = geomKey;
  key += '|';
  key += g->laid.keyAt(st.now);
  key += '|';
  if (st.figure) key += st.figure->key;
  key += '|';
  key += std::to_string(Placement::orbitStep(st, g->pitch, scale));
  key += '|';
  appendNumber(key, st.night);
  // A still sign is also redrawn while its place cross-fades, and when the mirror or the unlit
  // level changes.
  key += '|' + std::to_string(st.place.now) + '|' + std::to_string(st.place.was) + '|';
  appendNumber(key, st.place.alpha);
  key += '|';
  appendNumber(key, st.place.mix);
  key += st.look && st.look->mirror ? "|true|" : "|false|";
  appendNumber(key, st.unlit);
  // A sprite whose opacity changes with time (a low battery's pulse) keeps a still sign moving.
  for (const TextSprite& sprite : g->laid.spritesAt(st.now)) {
    const double opacity = sprite.opacityAt(1000 * st.t);
    if (opacity != 1) {
      key += "|o";
      appendNumber(key, opacity);
    }
  }
  return key;
}

void Renderer::cut(const std::string& label, std::shared_ptr<gpu::CommandBuffer>& cb) {
  if (!passLog) return;
  passLog->push_back({label, cb});
  cb->commit();
  cb = shared->queue->commandBuffer();
}

std::shared_ptr<gpu::Buffer> Renderer::nextBuffer(std::size_t n) {
  if (ring.size() < 3) {
    ring.push_back(shared->device->makeBuffer(std::max<std::size_t>(4096, n)));
    ringAt = ring.size() - 1;
    return ring.back();
  }
  ringAt = (ringAt + 1) % 3;
  if (ring[ringAt]->length() < n) ring[ringAt] = shared->device->makeBuffer(2 * n);
  return ring[ringAt];
}

std::shared_ptr<gpu::Texture> Renderer::dotField(std::shared_ptr<gpu::Texture>& field, const Placement& at,
                                                 gpu::CommandBuffer& cb) {
  // Nothing for a lattice no texture can hold (a view a pixel tall and thousands wide).
  if (!(at.columns >= 1 && at.rows >= 1 && at.columns <= 65536 && at.rows <= 65536)) return field = nullptr;
  const int columns = static_cast<int>(at.columns), rows = static_cast<int>(at.rows);
  if (!field || field->width() != columns || field->height() != rows) {
    field = shared->device->makeTexture(columns, rows, gpu::PixelFormat::RGBA16F);
    if (field) clear(cb, {field}, fresh);
  }
  return field;
}

void Renderer::offFrame(const FrameState& st, FrameU& frame, const std::shared_ptr<gpu::Texture>& target,
                        gpu::CommandBuffer& cb) {
  lastSignature = "off";
  const double p = st.even ? *st.even : std::min(std::max(W, H) / 2.16, std::min(W, H)) / 91 / 0.866 / 1.075;
  frame.pitch = static_cast<float>(scale * p);
  // Nothing of the previous sign may show through: its text, its dots and its glow go.
  std::vector<std::shared_ptr<gpu::Texture>> stale{T, BL, BE};
  for (const auto& field : {D, DT})
    if (field) stale.push_back(field);
  clear(cb, stale, fresh);
  drawnQuads.reset();
  compose(cb, frame, target);
}

std::vector<Renderer::DrawnQuad> Renderer::quads(const FrameState& st, const Geometry& g, const Placement& at,
                                                 FrameU& frame, gpu::CommandBuffer& cb) {
  std::vector<DrawnQuad> list;
  const Look& look = *st.look;
  const bool mirrored = look.mirror;
  auto add = [&](const Tile& tile, const std::array<float, 4>& dst, const std::array<float, 4>& src,
                 double opacity, bool flip, const std::array<float, 4>& room, bool moves) {
    QuadU q;
    q.dst = dst;
    q.src = src;
    q.opacity = static_cast<float>(opacity);
    q.flip = flip ? 1.0f : 0.0f;
    list.push_back({q, tile.tex, room, moves});
  };

  // The part of the sprites' own x range that lands in the text layer (the view and the layer's
  // margins, a point more on either side): the sprite is placed at at.X, mirrored about the
  // view's middle, and moved by the orbit. Only the strips that reach into it are drawn.
  const double layerLeft = static_cast<double>(textLeft) / scale;
  const double layerMin = layerLeft - 1, layerMax = W - layerLeft + 1;
  const Reach reach = mirrored ? Reach{W + at.orbitX - layerMax - at.X, W + at.orbitX - layerMin - at.X}
                               : Reach{layerMin - at.X - at.orbitX, layerMax - at.X - at.orbitX};
  for (const TextSprite& sprite : g.laid.spritesAt(st.now)) {
    const double sigma = 0.85 * (sprite.sigma < 0 ? g.blur : sprite.sigma);
    const double opacity = sprite.opacityAt(1000 * st.t) * at.fade * st.place.alpha;
    for (const Tile& tile : tilesFor(sprite, sigma, g.pitch, cb, reach)) {
      const double texW = tile.tex->width() * tile.texel, texH = tile.tex->height() * tile.texel;
      // The tile's core, where it is placed, and the part of it that holds anything, which is
      // all the quad draws (the text layer is clear elsewhere).
      double left = at.X + tile.x + tile.core.minX() / scale;
      const double w = tile.core.width / scale;
      if (mirrored) left = W - left - w;
      const double top = tile.y + at.Y;
      const double rx = (left + at.orbitX) * scale, ry = (top + at.orbitY) * scale;
      const auto room = floats(rx, ry, w * scale, texH);
      const draw::Rect part = tile.core.intersected(tile.drawn);
      if (part.empty()) {
        add(tile, floats(rx, ry, 0, 0), {0, 0, 0, 0}, opacity, mirrored, room, true);
        continue;
      }
      // Mirrored, the tile runs right to left across the room.
      const double dx = mirrored ? tile.core.maxX() - part.maxX() : part.minX() - tile.core.minX();
      add(tile, floats(rx + dx, ry + part.minY(), part.width, part.height),
          floats(part.minX() / texW, part.minY() / texH, part.width / texW, part.height / texH), opacity,
          mirrored, room, true);
    }
  }

  if (st.block->effect == "sky" && look.temp) {
    const double u = g.pitch * 1.075;
    const TextSprite sprite = Thermo::sprite(*look.temp, st.t, static_cast<int>(st.place.now), W, H, u,
                                             g.pitch / 3 + 2 * g.len / 375, scale);
    for (const Tile& tile : tilesFor(sprite, sprite.sigma, g.pitch, cb)) {
      const auto dst = floats((tile.x + at.driftX + at.orbitX) * scale,
                              (tile.y + at.driftY + at.orbitY) * scale, tile.core.width, tile.core.height);
      add(tile, dst, wholeTexture(tile), at.fade * st.place.alpha, false, dst, false);
    }
  }

  if (st.figure) {
    const double rp = static_cast<double>(at.dy) / scale;
    std::string key = "fg|" + st.figure->key + "|";
    appendNumber(key, rp);
    key += '|';
    appendNumber(key, W);
    key += 'x';
    appendNumber(key, H);
    if (!figLaid || figLaid->key != key) figLaid = FigureLaid{key, st.figure->lay(rp, W, H)};
    const SignFigure::Laid& laid = figLaid->laid;
    TextSprite sprite;
    sprite.key = key;
    sprite.box = laid.box;
    sprite.sigma = 0.85 * std::min(0.025 * laid.font, g.pitch / 3 + 2 * g.len / 375);
    sprite.draw = laid.draw;
    for (const Tile& tile : tilesFor(sprite, sprite.sigma, g.pitch, cb)) {
      const auto dst = floats((tile.x + at.orbitX) * scale, (tile.y + at.orbitY) * scale, tile.core.width,
                              tile.core.height);
      add(tile, dst, wholeTexture(tile), 1, false, dst, false);
    }
    if (laid.band) frame.band = static_cast<float>((at.orbitY + *laid.band) * scale);
  }
  return list;
}

std::vector<Renderer::DrawnQuad> Renderer::textQuads(const FrameState& st, const Geometry& g,
                                                     const Placement& at, FrameU& frame,
                                                     gpu::CommandBuffer& cb) {
  // A text that moves only along x with its motion is read from the text layer moved by as far
  // as it went since the layer was drawn (`frame.shift`), so that the layer is redrawn only when
  // the text itself changes or the read would pass the layer's margin, not every frame the text
  // moves. That holds while everything in the layer moves with the text (the thermometer and the
  // figure stay put).
  const double shift = scale * (at.motion - drawnMotion) * (st.look->mirror ? -1 : 1);
  // The dots read the layer at their centres, which lie up to four spacings past the view's
  // edges; a texel is kept for the read's filter.
  const double texel = static_cast<double>(full.first) / (T->width() - 2 * textMargin);
  const double most = -static_cast<double>(textLeft) - texel - 4 * static_cast<double>(at.dx);
  if (drawnQuads && shift != 0 && std::fabs(shift) <= most) {
    Placement then = at;
    then.X = at.restX + drawnMotion;
    std::vector<DrawnQuad> list = quads(st, g, then, frame, cb);
    const bool moves = std::all_of(list.begin(), list.end(), [](const DrawnQuad& q) { return q.moves; });
    if (moves && sameQuads(list, *drawnQuads)) {
      frame.shift = static_cast<float>(shift);
      return list;
    }
  }
  return quads(st, g, at, frame, cb);
}

bool Renderer::effectPasses(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame,
                            std::shared_ptr<gpu::CommandBuffer>& cb) {
  const std::string& name = st.block->effect;
  const bool front = Effects::front().count(name) > 0;
  const bool mirrored = st.look->mirror;
  frame.fx = 1;
  frame.front = front ? 1 : 0;
  frame.snow = 0;
  if (fx->geo.wx && fx->geo.wx->cap) {
    const double w = fx->geo.wx->weights(st.t)[4];
    const double s = fx->geo.wx->settled(st.t) / 600;
    const double x = s < 0 ? 0 : std::min(1.0, s);
    frame.snow = static_cast<float>(w * (0.2 + 0.6 * x * x * (3 - 2 * x)));
  }
  frame.tuneG = 4.3f;

  SpriteU sprite;
  sprite.unit = {static_cast<float>(g.fxUnit), static_cast<float>(scale)};
  sprite.flip = mirrored ? 1 : 0;
  sprite.width = static_cast<float>(W);
  sprite.orbit = {static_cast<float>(at.orbitX), static_cast<float>(at.orbitY)};
  sprite.frontScale = front ? 0.78f : 1.0f;
  sprite.atlas = {static_cast<float>(fx->atlas->width()), static_cast<float>(fx->atlas->height())};

  std::optional<gpu::RenderEncoder> encoder;
  encoder.emplace(cb->render(pass(E, fresh)));
  if (fx->def.field) {
    const FieldUniforms uniforms = fx->def.field(fx->geo, st.t, fx->wall, fx->day);
    encoder->setPipeline(shared->fieldOf(uniforms.kind));
    encoder->setVertexBytes(0, uniforms);
    encoder->setVertexBytes(1, sprite);
    encoder->setVertexBytes(2, frame);
    encoder->setFragmentBytes(0, uniforms);
    encoder->setFragmentBytes(1, sprite);
    encoder->drawStrip(4);
    if (passLog) {
      encoder->end();
      encoder.reset();
      cut("field", cb);
      encoder.emplace(cb->render({{gpu::ColorAttachment(E, gpu::LoadAction::Load)}}));
    }
  }

  const Inst& inst = fx->inst;
  const int n = std::max(0, inst.n);
  std::shared_ptr<gpu::Buffer> buffer;
  if (n > 0) {
    buffer = nextBuffer(static_cast<std::size_t>(n) * sizeof(InstU));
    auto* out = static_cast<InstU*>(buffer->contents());
    const std::optional<Pre> pre = inst.pre ? std::optional<Pre>(inst.pre(st.t)) : std::nullopt;
    const Pre* p = pre ? &*pre : nullptr;
    const auto& rects = fx->baked.rects;
    instKinds.assign(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
      int k = 0;
      bool known = true;
      if (inst.kind) {
        k = inst.kind(i, st.t, p);
      } else if (inst.kindOf) {
        known = static_cast<std::size_t>(i) < inst.kindOf->size();
        if (known) k = (*inst.kindOf)[static_cast<std::size_t>(i)];
      }
      // A kind without a baked cell is hidden rather than read past the end of the cells.
      if (!known || k < 0 || static_cast<std::size_t>(k) >= rects.size()) {
        out[i] = InstU{};
        continue;
      }
      out[i] = InstU{inst.xf(i, st.t, p), inst.col(i, st.t, p), rects[static_cast<std::size_t>(k)]};
      if (!hidden(out[i].xf)) instKinds[static_cast<std::size_t>(i)] = k;
    }

    if (name == "sky") {
      const double unit = g.fxUnit;
      auto centre = [&](const InstU& v) {
        const auto a = static_cast<double>(v.xf[0]);
        double cx = (static_cast<double>(v.xf[2]) + a * static_cast<double>(v.cell[2]) / 2) * unit;
        const double cy = (static_cast<double>(v.xf[3]) + a * static_cast<double>(v.cell[3]) / 2) * unit;
        if (mirrored) cx = W - cx;
        return std::array<double, 2>{(cx + at.orbitX) * scale, (cy + at.orbitY) * scale};
      };
      auto visible = [](const InstU& v) { return v.col[3] > 0 && !hidden(v.xf); };
      if (n >= 2 && visible(out[1])) {
        const auto c = centre(out[1]);
        frame.light = floats(c[0], c[1], static_cast<double>(out[1].xf[0]) * 15 * unit * scale * 1.3,
                             static_cast<double>(out[1].col[3]) * 0.5);
        frame.lightColor = out[1].col;
      }
      if (n >= 3) {
        const double radius[2] = {30, 24};
        for (int b = 1; b <= 2; ++b) {
          const InstU& v = out[b];
          if (!visible(v)) continue;
          const auto c = centre(v);
          bodies.push_back(SkyBody{c[0], c[1], radius[b - 1] * static_cast<double>(v.xf[0]) * unit * scale,
                                   v.col, b == 1});
        }
      }
    }

    // Each instance draws only the part of its cell that holds anything (the blur's margin is
    // mostly transparent): the same atlas point at every pixel, a quarter fewer fragments.
    if (fx->drawn.size() == rects.size())
      for (int i = 0; i < n; ++i)
        if (const int k = instKinds[static_cast<std::size_t>(i)]; k >= 0)
          out[i] = out[i].within(fx->drawn[static_cast<std::size_t>(k)]);

    encoder->setPipeline(*shared->sprite);
    encoder->setVertexBuffer(0, *buffer, 0);
    encoder->setVertexBytes(1, sprite);
    encoder->setVertexBytes(2, frame);
    encoder->setFragmentTexture(0, *fx->atlas);
    encoder->drawStrip(4, n);
  }
  encoder->end();
  encoder.reset();
  cut("sprites", cb);

  const bool lit = name == "fireworks";
  if (lit) {
    skyLight(*cb, frame, static_cast<float>(g.fxUnit * 120 * scale / 32));
    cut("skyLight", cb);
  }
  return lit;
}

void Renderer::skyLight(gpu::CommandBuffer& cb, const FrameU& frame, float sigma) {
  auto down = cb.render(pass(S, fresh));
  down.setPipeline(*shared->skyDown);
  down.setFragmentBytes(0, frame);
  down.setFragmentTexture(0, *E);
  down.drawTriangle();
  down.end();
  if (!lightBlur || lightBlur->sigma != sigma)
    lightBlur = LightBlur{sigma, gpu::GaussianBlur::make(shared->device, sigma)};
  if (lightBlur->k)
    lightBlur->k->encode(cb, S, Sb);
  else
    clear(cb, {Sb}, fresh);
}

GlowU Renderer::latticeGlow(const FrameU& frame, const Placement& at, float sigma) {
  // A dot's coverage as the dots are drawn round: full out to its radius less the rim, fading
  // to nothing over twice the rim. Its area and spread (full-size pixels) by radial sums.
  const double radius = 0.5 * static_cast<double>(frame.tuneF) * static_cast<double>(at.dx);
  const double rim = std::max(static_cast<double>(frame.fine), 0.5);
  const double outer = radius + rim;
  double area = 0, spread = 0;
  constexpr int STEPS = 64;
  for (int k = 0; k < STEPS; ++k) {
    const double rho = outer * (k + 0.5) / STEPS;
    const double cover = std::clamp((outer - rho) * (0.5 / rim), 0.0, 1.0);
    const double ring = 2 * std::numbers::pi * rho * outer / STEPS * cover;
    area += ring;
    spread += ring * rho * rho / 2;  // along one axis
  }
  GlowU u;
  u.step = Placement::spacing(frame.pitch * 1.075f);
  if (!(area > 0)) return u;
  // The blur's variance in half-size pixels, widened by the dot's own.
  const double halfVariance = static_cast<double>(sigma) * static_cast<double>(sigma) + spread / area / 4;
  const double fullSigma = 2 * std::sqrt(halfVariance);
  const double dx = at.dx, dy = at.dy;
  u.reach = static_cast<float>(3 * fullSigma);
  u.inv2s2 = static_cast<float>(1 / (2 * fullSigma * fullSigma));
  // Bounded so that the largest row sum below stays a short sum however fine the lattice (a glow
  // that reaches more than GLOW_READS dots or rows is not drawn on the lattice).
  constexpr double MOST = 16;
  u.dots = static_cast<float>(std::min(MOST, std::floor(2 * static_cast<double>(u.reach) / dx) + 1));
  u.rows = static_cast<float>(std::min(MOST, std::floor(2 * static_cast<double>(u.reach) / dy) + 1));
  // The largest row sum (a row of dots all lit), so stored sums stay within the 8-bit range.
  double most = 1;
  for (int k = 1; k < static_cast<int>(u.dots); ++k)
    most += 2 * std::exp(-(k * dx) * (k * dx) * static_cast<double>(u.inv2s2));
  u.store = static_cast<float>(1 / most);
  u.dotShrink = static_cast<float>(std::exp(-2 * dx * dx * static_cast<double>(u.inv2s2)));
  u.rowShrink = static_cast<float>(std::exp(-2 * dy * dy * static_cast<double>(u.inv2s2)));
  // Each dot's glow sums to its area in half-size pixels, as the drawn dot blurred would.
  u.norm = static_cast<float>(area / 4 / (2 * std::numbers::pi * halfVariance) * most);
  return u;
}

const std::shared_ptr<gpu::Texture>& Renderer::wholeGlow() {
  if (!BW) BW = shared->device->makeTexture(BE->width(), BE->height(), gpu::PixelFormat::RGBA16F);
  return BW;
}

void Renderer::glowPasses(FrameU& frame, const Placement& at, double pitch, bool drawn,
                          std::shared_ptr<gpu::CommandBuffer>& cb) {
  const auto sigma =
      static_cast<float>(0.5 * std::sqrt(std::max(0.0, std::pow(0.39 * pitch, 2) - 11.0 / 12.0)));
  if (!bloom || bloom->sigma != sigma) bloom = Bloom{sigma, gaussTaps(std::max(0.01f, sigma))};
  const auto pad = static_cast<float>(2 * (bloom->kernel.taps.size() + 2));
  frame.bloomBox = boxRound(
      *drawnQuads, [](const DrawnQuad& q) -> const auto& { return q.room; }, pad, frame.shift);

  // The row sums need a texel row per lattice row; a lattice finer than two pixels a row (a
  // tiny view, where the glow's blur is under a pixel) draws its dots and blurs them instead, as
  // does one whose glow reaches more dots or rows than a point reads.
  const GlowU u = latticeGlow(frame, at, sigma);
  if (at.rows > static_cast<float>(Lh->height()) || u.dots > GLOW_READS || u.rows > GLOW_READS)
    glowsBlurred(frame, drawn, cb);
  else
    glowsOnLattice(frame, at, u, drawn, cb);
}

void Renderer::glowsBlurred(const FrameU& frame, bool drawn, std::shared_ptr<gpu::CommandBuffer>& cb) {
  auto down = drawn ? cb->render({{gpu::ColorAttachment(Lh), gpu::ColorAttachment(Eh)}})
                    : cb->render(pass(Lh, fresh));
  down.setPipeline(drawn ? *shared->down2 : *shared->downL);
  down.setFragmentBytes(0, frame);
  if (drawn) {
    down.setFragmentTexture(0, D ? *D : *shared->emptyField);
    down.setFragmentTexture(1, *DT);
  } else {
    down.setFragmentTexture(0, *DT);
  }
  down.drawTriangle();
  down.end();
  cut("down", cb);
  blur(*cb, Lh, BL, frame.bloomBox);
  cut("bloomL", cb);
  if (drawn) {
    blur(*cb, Eh, BE);
    if (wholeGlow()) {
      auto encoder = cb->render({{gpu::ColorAttachment(BW, gpu::LoadAction::Load)}});
      encoder.setPipeline(*shared->whole);
      encoder.setFragmentBytes(0, frame);
      encoder.setFragmentTexture(0, *BE);
      encoder.setFragmentTexture(1, *BL);
      encoder.drawTriangle();
      encoder.end();
    }
    cut("bloomE", cb);
  }
}

void Renderer::glowsOnLattice(const FrameU& frame, const Placement& at, const GlowU& u, bool drawn,
                              std::shared_ptr<gpu::CommandBuffer>& cb) {
  const int rows = static_cast<int>(at.rows), columns = Lh->width();
  // A box in full-size pixels as a region of half-size pixels, a pixel more on every side.
  const float k = static_cast<float>(full.first / BL->width());
  const auto clampTo = [](float v, int most) {
    return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(most)));
  };
  const auto regionOf = [&](const std::array<float, 4>& box) {
    return std::array<int, 4>{
        clampTo(std::floor(box[0] / k - 1), BL->width()), clampTo(std::floor(box[1] / k - 1), BL->height()),
        clampTo(std::ceil(box[2] / k + 1), BL->width()), clampTo(std::ceil(box[3] / k + 1), BL->height())};
  };
  // The text glow's region: its box.
  const std::array<int, 4> region = regionOf(frame.bloomBox);
  // Where the text glow can be lit at all: a text dot is lit only where the text layer holds
  // something (the quads' drawn parts, read a texel round the dot's centre), and its glow reaches
  // `u.reach` from it. Elsewhere the text's row sums add nothing to the whole glow.
  const std::array<int, 4> lit = regionOf(boxRound(
      *drawnQuads, [](const DrawnQuad& q) -> const auto& { return q.quad.dst; }, u.reach + 2 * k + at.dx,
      frame.shift));
  const std::array<int, 4> both{std::max(region[0], lit[0]), std::max(region[1], lit[1]),
                                std::min(region[2], lit[2]), std::min(region[3], lit[3])};
  // With an effect the board reads only its whole glow, worked out straight from both row sums:
  // the text's and the effect's where the text glow may be lit, the effect's alone elsewhere.
  // Without one it reads the text glow, drawn only inside its box (other pixels keep what they
  // held; the composition reads none of them).
  const bool whole = drawn && wholeGlow() != nullptr;
  // The whole glow reads the text's row sums only over the columns of `both` and the lattice rows
  // within its reach of the rows of `both` (a row more on either side).
  const auto textRows = [&]() -> std::array<int, 4> {
    if (both[2] <= both[0] || both[3] <= both[1]) return {0, 0, 0, 0};
    const double centre = static_cast<double>(frame.size[1]) / 2 + static_cast<double>(frame.orbit[1]);
    const double dy = static_cast<double>(u.step[1]), reach = static_cast<double>(u.reach);
    const double grid = static_cast<double>(frame.grid[1]);
    const double first = std::ceil((2.0 * both[1] - centre - reach) / dy) - 1 - grid;
    const double last = std::ceil((2.0 * both[3] - centre - reach) / dy) + GLOW_READS + 1 - grid;
    const auto row = [&](double r) {
      return static_cast<int>(std::clamp(r, 0.0, static_cast<double>(rows)));
    };
    return {both[0], row(first), both[2], row(last)};
  };
  {
    // Only the rows and columns the glows read are drawn, and nothing else of the targets is read.
    using gpu::LoadAction;
    auto sums = drawn ? cb->render({{gpu::ColorAttachment(Lh, LoadAction::Load),
                                     gpu::ColorAttachment(Eh, LoadAction::Load)}})
                      : cb->render({{gpu::ColorAttachment(Lh, LoadAction::Load)}});
    sums.setPipeline(drawn ? *shared->rows2 : *shared->rowsL);
    sums.setFragmentBytes(0, frame);
    sums.setFragmentBytes(1, u);
    if (drawn) {
      sums.setFragmentTexture(0, D ? *D : *shared->emptyField);
      sums.setFragmentTexture(1, *DT);
      // The text's row sums only where the whole glow reads them; the text glow of its own (no
      // whole glow) reads them all over its box.
      if (whole) {
        drawAround(sums, *shared->rows2, *shared->rows2Fx, textRows(), columns, rows);
      } else {
        sums.setScissor(0, 0, columns, rows);
        sums.drawTriangle();
      }
    } else {
      sums.setFragmentTexture(0, *DT);
      sums.setScissor(region[0], 0, region[2], rows);  // the text's row sums only where its glow shows
      sums.drawTriangle();
    }
    sums.end();
  }
  cut("down", cb);

  if (!whole && region[2] > region[0] && region[3] > region[1]) {
    auto encoder = cb->render({{gpu::ColorAttachment(BL, gpu::LoadAction::Load)}});
    encoder.setPipeline(*shared->glow);
    encoder.setFragmentBytes(0, frame);
    encoder.setFragmentBytes(1, u);
    encoder.setFragmentTexture(0, *Lh);
    encoder.setScissor(region[0], region[1], region[2], region[3]);
    encoder.drawTriangle();
    encoder.end();
  }
  cut("bloomL", cb);
  if (!drawn) return;
  auto encoder = cb->render({{gpu::ColorAttachment(whole ? BW : BE, gpu::LoadAction::Load)}});
  encoder.setFragmentBytes(0, frame);
  encoder.setFragmentBytes(1, u);
  encoder.setFragmentTexture(0, *Eh);
  if (!whole) {
    encoder.setPipeline(*shared->glow);
    encoder.drawTriangle();
  } else {
    encoder.setFragmentTexture(1, *Lh);
    drawAround(encoder, *shared->glowWhole, *shared->glowWholeFx, both, BW->width(), BW->height());
  }
  encoder.end();
  cut("bloomE", cb);
}

void Renderer::compose(gpu::CommandBuffer& cb, const FrameU& frame,
                       const std::shared_ptr<gpu::Texture>& target) {
  lastFrame = frame;
  // Every pixel of the target is drawn: clearing it first would only cost a pass over memory.
  auto encoder = cb.render({{gpu::ColorAttachment(target, gpu::LoadAction::Load)}});
  // With an effect the board reads its whole glow, else the text glow inside its box.
  const bool whole = frame.fx > 0 && BW;
  const bool bgra = target->format() == gpu::PixelFormat::BGRA8;
  if (!whole)
    encoder.setPipeline(*(bgra ? shared->composeBGRA : shared->composeRGBA));
  else if (frame.light[3] > 0)
    encoder.setPipeline(*(bgra ? shared->composeSkyBGRA : shared->composeSkyRGBA));
  else
    encoder.setPipeline(*(bgra ? shared->composeFxBGRA : shared->composeFxRGBA));
  encoder.setFragmentBytes(0, frame);
  encoder.setFragmentBytes(1, ComposeU::of(frame, Placement::spacing(frame.pitch * 1.075f)));
  encoder.setFragmentTexture(0, *T);
  encoder.setFragmentTexture(1, *BL);
  encoder.setFragmentTexture(2, whole ? *BW : *BE);
  encoder.setFragmentTexture(3, D ? *D : *shared->emptyField);
  // The lit dots: the text's alone, or with an effect drawn, the text and effect dots together.
  const std::shared_ptr<gpu::Texture>& lit = frame.fx > 0 && DL ? DL : DT;
  encoder.setFragmentTexture(4, lit ? *lit : *shared->emptyField);
  encoder.setFragmentTexture(5, *shared->dither);
  encoder.drawTriangle();
  encoder.end();
}

void Renderer::encode(const FrameState& st, const std::shared_ptr<gpu::Texture>& target,
                      gpu::CommandBuffer& first) {
  const auto start = std::chrono::steady_clock::now();
  std::shared_ptr<gpu::CommandBuffer> cb = first.shared_from_this();
  bodies.clear();
  trimTiles();
  FrameU frame = startFrame(st);

  const Geometry* g = st.block && st.look ? geometry(st) : nullptr;
  if (!g) {
    offFrame(st, frame, target, *cb);
    cpuMs = millisecondsSince(start);
    return;
  }
  const Look& look = *st.look;
  const Block& block = *st.block;

  const Placement at = Placement::of(st, *g, W, H, scale, full);
  if (!dotField(DT, at, *cb)) {  // no dot field, no board: it shows as off
    offFrame(st, frame, target, *cb);
    cpuMs = millisecondsSince(start);
    return;
  }
  frame.grid = {-at.columns / 2, -at.rows / 2, at.columns, at.rows};
  if (block.effect == "sky")
    keepOut(g->laid, st.place, at.margin, g->motion.amp, 3 * g->blur + 0.014 * H,
            look.temp ? std::optional<double>(g->pitch * 1.075) : std::nullopt, look.mirror);

  lastSignature = signatureOf(st);
  frame.pitch = static_cast<float>(scale * g->pitch);
  frame.orbit = {static_cast<float>(scale * at.orbitX), static_cast<float>(scale * at.orbitY)};
  frame.t = static_cast<float>(st.t);
  frame.motion = static_cast<float>(scale * at.motion * (look.mirror ? -1 : 1));
  frame.layer = textLeft;
  if (block.twinkle == "sparkle") frame.sparkle = 1;
  if (block.twinkle == "pulse") {
    const double f = st.t - std::trunc(st.t);
    frame.pulse = static_cast<float>(f < 0.6 ? 1 - 0.3 * std::sin(std::numbers::pi * f / 0.6) : 1);
  }

  std::vector<DrawnQuad> list = textQuads(st, *g, at, frame, *cb);
  const bool same = drawnQuads && sameQuads(list, *drawnQuads);
  if (!same) {
    auto text = cb->render(pass(T, fresh));
    text.setPipeline(*shared->quad);
    for (const DrawnQuad& q : list) {
      text.setVertexBytes(0, q.quad);
      text.setVertexBytes(1, frame);
      text.setFragmentBytes(0, q.quad);
      text.setFragmentTexture(0, *q.tex);
      text.drawStrip(4);
    }
    text.end();
    cut("text", cb);
    drawnQuads = std::move(list);
    drawnMotion = at.motion;
  }

  bool drawn = false, lit = false;
  if (block.effect != "none" && Effects::defs().count(block.effect) > 0) {
    effect(block.effect, *g, st);
    if (fx) {
      lit = effectPasses(st, *g, at, frame, cb);
      drawn = true;
    }
  }

  // The dot fields, one texel a dot: the text's, and with an effect the effect's and the lit
  // dots of both, all in one pass.
  dotField(DT, at, *cb);
  if (drawn) {
    dotField(D, at, *cb);
    dotField(DL, at, *cb);
  }
  {
    const bool all = drawn && D && DL;
    auto dots =
        all ? cb->render({{gpu::ColorAttachment(DT), gpu::ColorAttachment(DL), gpu::ColorAttachment(D)}})
            : cb->render(pass(DT, fresh));
    // Text that neither sparkles nor carries snow takes the passes without them.
    const bool plain = !(frame.sparkle > 0.5f) && !(frame.snow > 0);
    const auto& three = plain ? (lit ? shared->dotsT2PlainLit : shared->dotsT2Plain)
                              : (lit ? shared->dotsT2Lit : shared->dotsT2);
    dots.setPipeline(all ? *three : *(plain ? shared->dotsTPlain : shared->dotsT));
    dots.setFragmentBytes(0, frame);
    dots.setFragmentTexture(0, *T);
    if (all) {
      dots.setFragmentTexture(1, *E);
      dots.setFragmentTexture(2, lit ? *Sb : *shared->empty);
    }
    dots.drawTriangle();
    dots.end();
  }
  cut("dotsT", cb);

  glowPasses(frame, at, g->pitch * scale, drawn, cb);

  compose(*cb, frame, target);
  cut("compose", cb);
  cpuMs = millisecondsSince(start);
}

}  // namespace marquo
