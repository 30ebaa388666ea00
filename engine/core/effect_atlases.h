#pragma once
// The effect atlases of one renderer: each effect's sprite shapes baked into one texture by
// atlas key, kept in a cache of ATLAS_CACHE, and baked either at once (offscreen stills) or on
// the renderer's bake queue (views), whose results wait in an inbox until the engine's thread
// makes their textures. Engine's thread only, except the inbox, which the bake queue fills
// under its lock.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/lru_cache.h"
#include "engine/core/serial_queue.h"
#include "engine/core/shared.h"
#include "engine/effects/effects.h"

namespace marquo {

class EffectAtlases {
 public:
  // A baked effect atlas: its texture, its cells and anchors, and the part of each cell that
  // holds anything (`drawnParts`). The bitmap it was baked into is not kept (`baked.image` is
  // empty): the texture holds it.
  struct Atlas {
    std::shared_ptr<gpu::Texture> atlas;
    Baked baked;
    std::vector<Float4> drawn;
  };
  // At most this many atlases stay cached after a resolution.
  static constexpr std::size_t ATLAS_CACHE = 8;

  explicit EffectAtlases(std::shared_ptr<Shared> shared);
  ~EffectAtlases();
  EffectAtlases(const EffectAtlases&) = delete;
  EffectAtlases& operator=(const EffectAtlases&) = delete;

  // Whether a missing atlas is baked on the bake queue (views) instead of at once (stills).
  void setAsync(bool async) { mAsync = async; }
  bool async() const { return mAsync; }

  // The atlas under `key`, once the bakes that finished have entered the cache. A missing one
  // is baked from the effect's kinds for `geo` and `day` at `blur`: at once, or queued (once
  // per key) and then nothing until it lands. The cache keeps its ATLAS_CACHE most recently used
  // atlases, this one always. Valid until the next call.
  const Atlas* atlasFor(const std::string& key, const Def& def, const Geo& geo,
                        const std::optional<SkyDay>& day, double blur);
  // Waits until every queued bake has landed in the inbox (offscreen stills and tests).
  void drain();

  const LruCache<Atlas>& cache() const { return mCache; }
  // How many bakes are queued or running, and how many have landed and wait in the inbox.
  std::size_t baking() const { return mBaking.size(); }
  std::size_t landed() const;
  SerialQueue& queue() { return *mQueue; }

 private:
  // Bake results waiting for the engine's thread, which uploads them. Bake jobs hold it weakly:
  // a job whose renderer is gone drops its result.
  struct Inbox {
    struct Landed {
      std::string key;
      Baked baked;
      std::vector<Float4> drawn;
    };
    mutable std::mutex landed;
    std::vector<Landed> items;
  };

  // The finished bakes enter the cache; their textures are made here, on the engine's thread.
  void land();

  std::shared_ptr<Shared> mShared;
  LruCache<Atlas> mCache{ATLAS_CACHE};
  bool mAsync = false;
  std::set<std::string> mBaking;
  std::shared_ptr<Inbox> mInbox = std::make_shared<Inbox>();
  // Declared last, so it is the first to go: pending bakes are dropped and the running one
  // ends before anything it could touch is released.
  std::unique_ptr<SerialQueue> mQueue = std::make_unique<SerialQueue>("marquo.bake");
};

}  // namespace marquo
