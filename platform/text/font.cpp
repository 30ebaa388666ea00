/*
 * Resolves a descriptor and its cascade into sized faces once, in state that copies of the font
 * share. The other face accessors go through faces(), so whichever is called first does the
 * loading.
 */
#include "platform/text/font.h"

#include <mutex>

namespace marquo::text {

struct Font::State {
  State(Descriptor d, double s) : descriptor(std::move(d)), size(s) {}
  Descriptor descriptor;
  double size;
  std::once_flag resolved;
  std::vector<std::shared_ptr<const SizedFace>> faces;
  std::shared_ptr<const SizedFace> primary;
};

Font Font::make(const Descriptor& descriptor, double size) {
  Font font;
  font.mState = std::make_shared<State>(descriptor, size);
  return font;
}

double Font::size() const {
  return mState->size;
}
const Descriptor& Font::descriptor() const {
  return mState->descriptor;
}

const std::vector<std::shared_ptr<const SizedFace>>& Font::faces() const {
  State& state = *mState;
  std::call_once(state.resolved, [&state] {
    // When this face is null, `primary` stays null and the list starts with the first cascade face
    // that loads, so the front of the list need not be the primary.
    if (auto face = state.descriptor.face()) {
      state.primary = std::make_shared<const SizedFace>(face, state.size);
      state.faces.push_back(state.primary);
    }
    // One level only: the cascades of these descriptors are not followed.
    for (const Descriptor& next : state.descriptor.cascade()) {
      if (auto face = next.face()) state.faces.push_back(std::make_shared<const SizedFace>(face, state.size));
    }
  });
  return state.faces;
}

std::shared_ptr<const SizedFace> Font::primary() const {
  // Called for its effect, which is to fill in `primary`.
  faces();
  return mState->primary;
}

std::string Font::postScriptName() const {
  auto face = primary();
  return face ? face->postScriptName() : std::string();
}

}  // namespace marquo::text
