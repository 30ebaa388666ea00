#include "platform/view/view.h"

namespace marquo::view {

bool View::tick(double now) {
  if (paused || !delegate) return false;
  const double interval = 1.0 / (preferredFramesPerSecond > 0 ? preferredFramesPerSecond : 60);
  // A beat that comes a little early still counts, so that a loop paced at the same rate
  // never skips every other frame.
  if (mLastFrame && now - *mLastFrame < interval * 0.9) return false;
  mLastFrame = now;
  frame();
  return true;
}

void View::frame() {
  if (paused || !delegate) return;
  const auto size = drawableSize();
  if (mLastSize && *mLastSize != size) delegate->drawableSizeWillChange(*this, size.first, size.second);
  mLastSize = size;
  delegate->draw(*this);
}

void View::sizeWillChange(int width, int height) {
  if (delegate) delegate->drawableSizeWillChange(*this, width, height);
  mLastSize = std::make_pair(width, height);
}

}  // namespace marquo::view
