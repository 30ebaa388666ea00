#pragma once
// A font: a descriptor at a size in points. Its primary face is the descriptor's face; its
// cascade list (the descriptor's) names the faces tried, in order, for characters the primary
// face lacks. Fonts are plain values sharing their state; faces are resolved on first use.
#include <memory>
#include <string>
#include <vector>

#include "platform/text/descriptor.h"
#include "platform/text/sized_face.h"

namespace marquo::text {

class Font {
 public:
  static Font make(const Descriptor& descriptor, double size);

  double size() const;
  const Descriptor& descriptor() const;
  const std::vector<Descriptor>& cascade() const { return descriptor().cascade(); }
  // The primary face at the size; null only when nothing at all could be loaded.
  std::shared_ptr<const SizedFace> primary() const;
  // The primary face, then the faces of the cascade list, in order, each at the font's size
  // (descriptors that load nothing left out).
  const std::vector<std::shared_ptr<const SizedFace>>& faces() const;
  // The primary face's PostScript name, empty when it could not be loaded.
  std::string postScriptName() const;

  // Copies compare equal; separately made fonts do not.
  bool operator==(const Font& other) const { return mState == other.mState; }

 private:
  struct State;
  std::shared_ptr<State> mState;
};

}  // namespace marquo::text
