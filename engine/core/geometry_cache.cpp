#include "engine/core/geometry_cache.h"

#include <utility>

#include "engine/core/geometry_key.h"

namespace marquo {

const Geometry* GeometryCache::geometryOf(const FrameState& st, double W, double H) {
  if (!st.look) return nullptr;
  if (!mBlock || !(*mBlock == st.look->block)) {
    mBlock = st.look->block;
    mBlockText = json::encode(st.look->block);
  }
  GeometryKey::of(st, W, H)->writeInto(mKeyNext, &mBlockText);
  if (mKeyNext == mKey && mGeometry) {
    // The plane scale is handed through to the effects but is no input of the layout, so the
    // key leaves it out: a cached geometry takes the frame's own.
    mGeometry->planeScale = st.look->planeScale;
    return &*mGeometry;
  }
  std::swap(mKey, mKeyNext);
  mGeometry = Layout::geometry(*mResources, *st.look, st.now, st.cal);
  return &*mGeometry;
}

}  // namespace marquo
