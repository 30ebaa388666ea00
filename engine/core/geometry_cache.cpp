#include "engine/core/geometry_cache.h"

#include <utility>

#include "engine/core/geometry_key.h"

namespace marquo {

const Geometry* GeometryCache::geometryOf(const FrameState& st, double W, double H) {
  if (!st.look) return nullptr;
  const bool sameBlock = mBlock && *mBlock == st.look->block;
  if (!sameBlock) {
    mBlock = st.look->block;
    mBlockText = json::encode(st.look->block);
  }
  GeometryKey fields = *GeometryKey::of(st, W, H);
  const bool same = mGeometry && sameBlock && mFields && fields.sameBesidesBlock(*mFields);
  if (!same) fields.writeInto(mKeyNext, &mBlockText);
  if (same || (mKeyNext == mKey && mGeometry)) {
    // The plane scale is handed through to the effects but is no input of the layout, so the
    // key leaves it out: a cached geometry takes the frame's own.
    mGeometry->planeScale = st.look->planeScale;
  } else {
    std::swap(mKey, mKeyNext);
    mGeometry = Layout::geometry(*mResources, *st.look, st.now, st.cal);
    ++mLayouts;
  }
  if (!same) {
    // The fields now name the cached geometry; they keep their own copy of the language.
    mLang.assign(fields.lang);
    fields.lang = mLang;
    fields.block = &*mBlock;
    mFields = std::move(fields);
  }
  return &*mGeometry;
}

}  // namespace marquo
