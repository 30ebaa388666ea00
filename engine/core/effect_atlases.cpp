#include "engine/core/effect_atlases.h"

#include <utility>

#include "engine/core/bake.h"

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

// The cache entry of a bake: its texture, made here on the engine's thread, and its cells. The
// bitmap goes once the texture holds it: nothing reads it again, and a sky's is most of a
// megabyte.
EffectAtlases::Atlas atlasOf(Shared& shared, Baked baked, std::vector<Float4> drawn) {
  auto texture = baked.rects.empty() ? shared.empty : shared.texture(*baked.image);
  baked.image = nullptr;
  return {std::move(texture), std::move(baked), std::move(drawn)};
}

}  // namespace

EffectAtlases::EffectAtlases(std::shared_ptr<Shared> shared) : mShared(std::move(shared)) {}

EffectAtlases::~EffectAtlases() = default;

std::size_t EffectAtlases::landed() const {
  std::lock_guard<std::mutex> hold(mInbox->landed);
  return mInbox->items.size();
}

void EffectAtlases::land() {
  std::vector<Inbox::Landed> landed;
  {
    std::lock_guard<std::mutex> hold(mInbox->landed);
    landed.swap(mInbox->items);
  }
  for (auto& item : landed) {
    mCache.insert(item.key, atlasOf(*mShared, std::move(item.baked), std::move(item.drawn)));
    mBaking.erase(item.key);
  }
}

const EffectAtlases::Atlas* EffectAtlases::atlasFor(const std::string& key, const Def& def, const Geo& geo,
                                                    const std::optional<SkyDay>& day, double blur) {
  land();
  Atlas* entry = mCache.find(key);
  if (!entry) {
    auto kinds = def.kinds(geo, day);
    if (mAsync) {
      if (mBaking.insert(key).second) {
        mQueue->submit([kinds = std::move(kinds), blur, key, empty = mShared->emptyImage,
                        box = std::weak_ptr<Inbox>(mInbox)] {
          Baked baked = bakeAtlas(kinds, blur, empty);
          std::vector<Float4> drawn = drawnParts(baked);
          if (auto alive = box.lock()) {
            std::lock_guard<std::mutex> hold(alive->landed);
            alive->items.push_back({key, std::move(baked), std::move(drawn)});
          }
        });
      }
      return nullptr;
    }
    Baked baked = bakeAtlas(kinds, blur, mShared->emptyImage);
    std::vector<Float4> drawn = drawnParts(baked);
    entry = &mCache.insert(key, atlasOf(*mShared, std::move(baked), std::move(drawn)));
  }
  mCache.trim(key);
  return entry;
}

void EffectAtlases::drain() {
  mQueue->drain();
}

}  // namespace marquo
