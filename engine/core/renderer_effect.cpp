// The renderer's effect resolution: the effect's geometry and sky clock, the atlas key, the
// atlas cache of eight, and the bake queue with its inbox.
#include <algorithm>
#include <cmath>

#include "engine/core/atlas_key.h"
#include "engine/core/bake.h"
#include "engine/core/renderer.h"
#include "engine/effects/sky/solar.h"
#include "platform/cal/zone_offset.h"
#include "platform/json/number_text.h"

namespace marquo {

namespace {

// The bake job's work: the atlas of the kinds, or an atlas without cells when nothing bakes.
Baked bakeAtlas(const std::vector<Kind>& kinds, double blur,
                const std::shared_ptr<const draw::Bitmap>& emptyImage) {
  if (auto baked = bake(kinds, blur)) return std::move(*baked);
  Baked none;
  none.image = emptyImage;
  return none;
}

}  // namespace

void Renderer::effect(const std::string& name, const Geometry& g, const FrameState& st) {
  const Def* found = Effects::find(name);
  if (!found) {
    fx.reset();
    return;
  }
  const Def& def = *found;
  const bool isSky = def.role.skyScene;

  const double u = g.fxUnit;
  // An effect scale of 0, NaN or infinity leaves no unit to size the effect by: it draws nothing.
  if (!(u > 0 && std::isfinite(u))) {
    fx.reset();
    return;
  }
  Geo geo;
  geo.w = W / u;
  geo.h = H / u;
  geo.ar = std::clamp(geo.w * geo.h / 304500, 0.6, 3.0);
  geo.plane = g.planeScale;
  if (isSky && st.look) geo.wx = st.look->weather;
  if (isSky) geo.room = &textRoom;
  const double p = g.pitch * 1.075 * scale;
  double q = 0.866 * p;
  if (std::fabs(p - std::round(p)) <= 0.01) q = std::round(q);
  geo.grid = {p / scale / u, q / scale / u};

  std::optional<Wall> wall;
  std::optional<SkyDay> day;
  double off = 0;
  if (isSky) {
    off = std::round(cal::zoneOffset(st.cal, st.now) / 1000);
    const double wallMs = st.now + 1000 * off;
    wall = Wall{wallMs - 1000 * st.t, 1};
    day = Sky::day(wallMs, off / 60, st.cal.zone());
  }
  const double blur = isSky ? 0 : g.blur / u;

  // Written into a buffer the renderer keeps, so that a frame with an unchanged effect allocates
  // no key.
  std::string& key = fxKeyNext;
  AtlasKey{.effect = name,
           .w = geo.w,
           .h = geo.h,
           .blur = blur,
           .plane = geo.plane,
           .day = day,
           .offset = off,
           .weather = geo.wx ? &*geo.wx : nullptr,
           .grid = geo.grid}
      .writeInto(key);

  // The atlas and program stay while the key does, but the sky's program reads the time of day
  // from the wall clock's origin it was built with, so a moved origin builds it again.
  const bool wallMoved = wall && fx && fx->wall && std::fabs(fx->wall->wall0 - wall->wall0) > WALL_SLACK;
  if (fx && fx->key == key && !wallMoved) return;

  // Finished bakes enter the cache; their textures are made here, on the engine's thread.
  std::vector<Inbox::Landed> landed;
  {
    std::lock_guard<std::mutex> hold(inbox->landed);
    landed.swap(inbox->items);
  }
  for (auto& item : landed) {
    auto texture = item.baked.rects.empty() ? shared->empty : shared->texture(*item.baked.image);
    atlases.insert(item.key, Atlas{texture, std::move(item.baked), std::move(item.drawn)});
    baking.erase(item.key);
  }

  Atlas* entry = atlases.find(key);
  if (!entry) {
    auto kinds = def.kinds(geo, day);
    if (asyncBake) {
      if (baking.insert(key).second) {
        bakeQueue->submit([kinds = std::move(kinds), blur, key, empty = shared->emptyImage,
                           box = std::weak_ptr<Inbox>(inbox)] {
          Baked baked = bakeAtlas(kinds, blur, empty);
          std::vector<Float4> drawn = drawnParts(baked);
          if (auto alive = box.lock()) {
            std::lock_guard<std::mutex> hold(alive->landed);
            alive->items.push_back({key, std::move(baked), std::move(drawn)});
          }
        });
      }
      // The same effect keeps drawing its previous atlas until the new one lands.
      if (!(fx && AtlasKey::isOf(fx->key, name))) fx.reset();
      return;
    }
    Baked baked = bakeAtlas(kinds, blur, shared->emptyImage);
    auto texture = baked.rects.empty() ? shared->empty : shared->texture(*baked.image);
    std::vector<Float4> drawn = drawnParts(baked);
    entry = &atlases.insert(key, Atlas{texture, std::move(baked), std::move(drawn)});
  }

  atlases.trim(key);
  Inst inst = def.build(geo, entry->baked, wall, day);
  fx = Fx{key, entry->atlas, entry->baked, entry->drawn, std::move(inst), def, geo, wall, day};
}

void Renderer::drainBakes() {
  bakeQueue->drain();
}

}  // namespace marquo
