#include "engine/core/text_quads.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/effects.h"
#include "engine/effects/thermometer/thermo.h"
#include "platform/json/number_text.h"

namespace marquo {
namespace {

std::array<float, 4> floats(double a, double b, double c, double d) {
  return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)};
}

// Where a part of a tile (its strip's pixels, inside `drawn`) lies in the tile's texture.
std::array<float, 4> sourceOf(const TextTiles::Tile& tile, const draw::Rect& part) {
  const double texW = tile.tex->width() * tile.texel, texH = tile.tex->height() * tile.texel;
  return floats((part.minX() - tile.drawn.minX()) / texW, (part.minY() - tile.drawn.minY()) / texH,
                part.width / texW, part.height / texH);
}

// Two quad lists draw the same text layer.
bool sameQuads(const std::vector<DrawnQuad>& a, const std::vector<DrawnQuad>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.tex == y.tex && x.quad == y.quad;
         });
}

// Whether a quad is drawn mirrored: the text's tiles are on a mirrored board, the thermometer
// and the figure never.
enum class Flip { none, mirrored };
// Whether a quad is placed at the text's origin, and so moved by its motion.
enum class Moves { withText, fixed };

void add(std::vector<DrawnQuad>& list, const TextTiles::Tile& tile, const std::array<float, 4>& dst,
         const std::array<float, 4>& src, double opacity, Flip flip, const std::array<float, 4>& room,
         Moves moves) {
  QuadU q;
  q.dst = dst;
  q.src = src;
  q.opacity = static_cast<float>(opacity);
  q.flip = flip == Flip::mirrored ? 1.0f : 0.0f;
  list.push_back({q, tile.tex, room, moves == Moves::withText});
}

// A one-strip tile that stays put, its core's corner at (x, y) target pixels: the quad draws the
// part of the core that holds anything.
void addFixed(std::vector<DrawnQuad>& list, const TextTiles::Tile& tile, double x, double y, double opacity) {
  const auto room = floats(x, y, tile.core.width, tile.core.height);
  const draw::Rect part = tile.core.intersected(tile.drawn);
  if (part.empty()) {
    add(list, tile, floats(x, y, 0, 0), {0, 0, 0, 0}, opacity, Flip::none, room, Moves::fixed);
    return;
  }
  const auto dst =
      floats(x + part.minX() - tile.core.minX(), y + part.minY() - tile.core.minY(), part.width, part.height);
  add(list, tile, dst, sourceOf(tile, part), opacity, Flip::none, room, Moves::fixed);
}

// The glow sigma a text sprite's tiles are blurred with, points.
double sigmaOf(const TextSprite& sprite, const Geometry& g) {
  return 0.85 * (sprite.sigma < 0 ? g.blur : sprite.sigma);
}

}  // namespace

TextQuads::TextQuads(std::shared_ptr<Shared> shared, BoardTargets& targets, PassLog& log, TextTiles& tiles,
                     double W, double H, double scale)
    : mShared(std::move(shared)),
      mTargets(targets),
      mLog(log),
      mTiles(tiles),
      mWidth(W),
      mHeight(H),
      mScale(scale) {}

void TextQuads::encode(const FrameState& st, const Geometry& g, const Placement& at, FrameU& frame,
                       std::shared_ptr<gpu::CommandBuffer>& cb) {
  Quads list = textQuads(st, g, at, frame);
  if (mDrawn && sameQuads(list, *mDrawn)) return;
  auto text = cb->render(clearedPass(mTargets.textLayer, FRESH));
  text.setPipeline(*mShared->quad);
  for (const DrawnQuad& q : list) {
    text.setVertexBytes(0, q.quad);
    text.setVertexBytes(1, frame);
    text.setFragmentBytes(0, q.quad);
    text.setFragmentTexture(0, *q.tex);
    text.drawStrip(4);
  }
  text.end();
  mLog.cut("text", cb, *mShared->queue);
  mDrawn = std::move(list);
  mDrawnMotion = at.motion;
}

TextQuads::Quads TextQuads::textQuads(const FrameState& st, const Geometry& g, const Placement& at,
                                      FrameU& frame) {
  // A text that moves only along x with its motion is read from the text layer moved by as far
  // as it went since the layer was drawn (`frame.shift`), so that the layer is redrawn only when
  // the text itself changes or the read would pass the layer's margin, not every frame the text
  // moves. That holds while everything in the layer moves with the text (the thermometer and the
  // figure stay put).
  const double shift = mScale * (at.motion - mDrawnMotion) * (st.look->mirror ? -1 : 1);
  // The dots read the layer at their centres, which lie up to four spacings past the view's
  // edges; a texel is kept for the read's filter.
  const double texel =
      static_cast<double>(mTargets.full.first) / (mTargets.textLayer->width() - 2 * mTargets.textMargin);
  const double most = -static_cast<double>(mTargets.textLeft) - texel - 4 * static_cast<double>(at.dx);
  if (mDrawn && shift != 0 && std::fabs(shift) <= most) {
    Placement then = at;
    then.X = at.restX + mDrawnMotion;
    Quads list = quads(st, g, then, frame);
    const bool moves = std::all_of(list.begin(), list.end(), [](const DrawnQuad& q) { return q.moves; });
    if (moves && sameQuads(list, *mDrawn)) {
      frame.shift = static_cast<float>(shift);
      return list;
    }
  }
  return quads(st, g, at, frame);
}

TextQuads::Quads TextQuads::quads(const FrameState& st, const Geometry& g, const Placement& at,
                                  FrameU& frame) {
  Quads list;
  addSprites(list, st, g, at);
  addThermometer(list, st, g, at);
  addFigure(list, st, g, at, frame);
  return list;
}

TextTiles::Reach TextQuads::reachOf(const FrameState& st, const Placement& at) const {
  // The view and the layer's margins, a point more on either side: the sprite is placed at at.X,
  // mirrored about the view's middle, and moved by the orbit.
  const double layerLeft = static_cast<double>(mTargets.textLeft) / mScale;
  const double layerMin = layerLeft - 1, layerMax = mWidth - layerLeft + 1;
  return st.look->mirror
             ? TextTiles::Reach{mWidth + at.orbitX - layerMax - at.X, mWidth + at.orbitX - layerMin - at.X}
             : TextTiles::Reach{layerMin - at.X - at.orbitX, layerMax - at.X - at.orbitX};
}

void TextQuads::drawAhead(const FrameState& st, const Geometry& g, const Placement& at,
                          std::uint64_t layout) {
  if (layout == mAheadFor) return;
  mAheadFor = layout;
  const TextTiles::Reach reach = reachOf(st, at);
  for (const TextSprite& sprite : g.laid.spritesAt(st.now))
    mTiles.drawAhead(sprite, sigmaOf(sprite, g), g.pitch, reach);
}

void TextQuads::addSprites(Quads& list, const FrameState& st, const Geometry& g, const Placement& at) {
  const bool mirrored = st.look->mirror;
  const Flip flip = mirrored ? Flip::mirrored : Flip::none;
  const double scale = mScale;
  // Only the strips that reach into the text layer are drawn.
  const TextTiles::Reach reach = reachOf(st, at);
  for (const TextSprite& sprite : g.laid.spritesAt(st.now)) {
    const double sigma = sigmaOf(sprite, g);
    const double opacity = sprite.opacityAt(1000 * st.t) * at.fade * st.place.alpha;
    for (const TextTiles::Tile& tile : mTiles.tilesFor(sprite, sigma, g.pitch, reach)) {
      // The strip's height in its texels' pixels.
      const double texH = std::ceil(tile.core.height / tile.texel) * tile.texel;
      // The tile's core, where it is placed, and the part of it that holds anything, which is
      // all the quad draws (the text layer is clear elsewhere).
      double left = at.X + tile.x + tile.core.minX() / scale;
      const double w = tile.core.width / scale;
      if (mirrored) left = mWidth - left - w;
      const double top = tile.y + at.Y;
      const double rx = (left + at.orbitX) * scale, ry = (top + at.orbitY) * scale;
      const auto room = floats(rx, ry, w * scale, texH);
      const draw::Rect part = tile.core.intersected(tile.drawn);
      if (part.empty()) {
        add(list, tile, floats(rx, ry, 0, 0), {0, 0, 0, 0}, opacity, flip, room, Moves::withText);
        continue;
      }
      // Mirrored, the tile runs right to left across the room.
      const double dx = mirrored ? tile.core.maxX() - part.maxX() : part.minX() - tile.core.minX();
      add(list, tile, floats(rx + dx, ry + part.minY(), part.width, part.height), sourceOf(tile, part),
          opacity, flip, room, Moves::withText);
    }
  }
}

void TextQuads::addThermometer(Quads& list, const FrameState& st, const Geometry& g, const Placement& at) {
  const Look& look = *st.look;
  const Def* def = Effects::find(st.block->effect.text());
  if (!(def && def->role.skyScene && look.temp)) return;
  const double u = g.pitch * 1.075;
  const TextSprite sprite = Thermo::sprite(*look.temp, st.t, static_cast<int>(st.place.now), mWidth, mHeight,
                                           u, g.pitch / 3 + 2 * g.len / 375, mScale);
  for (const TextTiles::Tile& tile : mTiles.tilesFor(sprite, sprite.sigma, g.pitch)) {
    addFixed(list, tile, (tile.x + at.driftX + at.orbitX) * mScale, (tile.y + at.driftY + at.orbitY) * mScale,
             at.fade * st.place.alpha);
  }
}

void TextQuads::addFigure(Quads& list, const FrameState& st, const Geometry& g, const Placement& at,
                          FrameU& frame) {
  if (!st.figure) return;
  const double rp = static_cast<double>(at.dy) / mScale;
  std::string key = "fg|" + st.figure->key + "|";
  appendNumber(key, rp);
  key += '|';
  appendNumber(key, mWidth);
  key += 'x';
  appendNumber(key, mHeight);
  if (!mFigure || mFigure->key != key) mFigure = FigureLaid{key, st.figure->lay(rp, mWidth, mHeight)};
  const SignFigure::Laid& laid = mFigure->laid;
  TextSprite sprite;
  sprite.key = key;
  sprite.box = laid.box;
  sprite.sigma = 0.85 * std::min(0.025 * laid.font, g.pitch / 3 + 2 * g.len / 375);
  sprite.draw = laid.draw;
  for (const TextTiles::Tile& tile : mTiles.tilesFor(sprite, sprite.sigma, g.pitch)) {
    addFixed(list, tile, (tile.x + at.orbitX) * mScale, (tile.y + at.orbitY) * mScale, 1);
  }
  if (laid.band) frame.band = static_cast<float>((at.orbitY + *laid.band) * mScale);
}

}  // namespace marquo
