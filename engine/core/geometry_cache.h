#pragma once
// The renderer's one-entry geometry cache: a frame is laid out again only when its geometry
// key changes. Engine's thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/frame_records.h"
#include "engine/core/geometry_key.h"
#include "engine/text/layout_geometry.h"

namespace marquo {

class GeometryCache {
 public:
  // Lays out in the fonts and words of `resources` (the engine's; not null).
  explicit GeometryCache(std::shared_ptr<const Resources> resources) : mResources(std::move(resources)) {}

  // The geometry of the frame for a W × H view, from the cache or laid out; nothing when the
  // frame has no look (the cache is then left as it was). Valid until the next call.
  const Geometry* geometryOf(const FrameState& st, double W, double H);

  // The key of the cached geometry ("" before the first).
  const std::string& key() const { return mKey; }
  // How many times a frame was laid out: a new count names a new geometry.
  std::uint64_t layouts() const { return mLayouts; }
  const std::optional<Geometry>& cached() const { return mGeometry; }

 private:
  std::shared_ptr<const Resources> mResources;
  std::string mKey;
  std::optional<Geometry> mGeometry;
  // The block of the last geometry key and its encoded text, and the buffer the next key is
  // written into: a frame of the same block encodes nothing and allocates no key.
  std::optional<Block> mBlock;
  std::string mBlockText;
  std::string mKeyNext;
  // The fields of the cached geometry's key, its language kept here and its block in `mBlock`: a
  // frame whose fields and block are the same writes no key text.
  std::optional<GeometryKey> mFields;
  std::string mLang;
  std::uint64_t mLayouts = 0;
};

}  // namespace marquo
