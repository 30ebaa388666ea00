#include "engine/core/redraw_key.h"

#include "engine/core/placement.h"
#include "platform/json/number_text.h"

namespace marquo {

void RedrawKey::of(const FrameState& st, const Geometry* g, std::uint64_t layout, double H, double scale,
                   Laid& laid, RedrawKey& into) {
  into.kind = Kind::Off;
  if (!st.block) return;
  into.kind = Kind::Moving;
  if (!g) return;
  const Block& block = *st.block;
  if (g->motion.amp != 0 || block.twinkle != Twinkle::Off || block.effect != EffectKey::None) return;

  into.kind = Kind::Still;
  into.layout = layout;
  if (laid.layout == layout && g->laid.fixed)
    into.laid = laid.key;
  else
    into.laid = g->laid.keyAt(st.now);
  if (laid.layout != layout || laid.key != into.laid) {
    laid.sprites = g->laid.spritesAt(st.now);
    laid.key = into.laid;
    laid.layout = layout;
  }
  if (st.figure)
    into.figure = st.figure->key;
  else
    into.figure.clear();
  into.orbit = Placement::orbitStep(st, g->pitch, scale);
  // Still text that drifts moves a whole pixel every few seconds; between those steps its
  // picture is the same.
  into.drift = Placement::driftPixels(st, H, scale);
  into.night = st.night;
  // A still sign is also redrawn while its place cross-fades, and when the mirror or the unlit
  // level changes.
  into.place = st.place;
  into.mirror = st.look && st.look->mirror;
  into.unlit = st.unlit;
  // A sprite whose opacity changes with time (a low battery's pulse) keeps a still sign moving.
  into.opacities.clear();
  for (const TextSprite& sprite : laid.sprites) {
    const double opacity = sprite.opacityAt(1000 * st.t);
    if (opacity != 1) into.opacities.push_back(opacity);
  }
}

bool RedrawKey::sameFrameAs(const RedrawKey& last) const {
  if (kind == Kind::Moving || kind != last.kind) return false;
  return kind == Kind::Off || *this == last;
}

void RedrawKey::writeInto(std::string& out, const std::string& geometryKey) const {
  out.clear();
  if (kind == Kind::Off) out = "off";
  if (kind != Kind::Still) return;
  out = geometryKey;
  out += '|';
  out += laid;
  out += '|';
  out += figure;
  out += '|';
  out += std::to_string(orbit);
  out += '|';
  appendNumber(out, drift[0]);
  out += ',';
  appendNumber(out, drift[1]);
  out += '|';
  appendNumber(out, night);
  out += '|' + std::to_string(place.now) + '|' + std::to_string(place.was) + '|';
  appendNumber(out, place.alpha);
  out += '|';
  appendNumber(out, place.mix);
  out += mirror ? "|true|" : "|false|";
  appendNumber(out, unlit);
  for (const double opacity : opacities) {
    out += "|o";
    appendNumber(out, opacity);
  }
}

}  // namespace marquo
