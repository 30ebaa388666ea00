/*
 * Adapts the C++ view to a table of plain C functions. A handle is the view's own address under an
 * opaque type: `create` gives up the smart pointer's ownership, the other calls cast the address
 * back, and `release` deletes it. Each handle therefore needs exactly one `release` and must not
 * be used afterwards.
 */
#include "saver/plugin/saver_entry.h"

#include <cstring>

#include "saver/plugin/marquo_saver_view.h"

namespace marquo {
namespace {

MarquoSaverView* from(MarquoSaverViewHandle* handle) {
  return reinterpret_cast<MarquoSaverView*>(handle);
}

MarquoSaverViewHandle* create(const char* className, double width, double height, int preview) {
  // The null test comes first because `strcmp` on a null pointer is undefined.
  if (!className || std::strcmp(className, "MarquoSaverView") != 0) return nullptr;
  auto view = MarquoSaverView::make(width, height, preview ? Preview::Yes : Preview::No);
  // When `make` refuses the size, `view` is empty and the host gets null.
  return reinterpret_cast<MarquoSaverViewHandle*>(view.release());
}

void moveToWindow(MarquoSaverViewHandle* handle, unsigned long window) {
  if (auto* view = from(handle)) {
    // C has no optional, so 0 stands for no window. The record is updated before
    // `viewDidMoveToWindow`, which hands it to the registry.
    view->moveToWindow(window ? std::optional<unsigned long>(window) : std::nullopt);
    view->viewDidMoveToWindow();
  }
}

void setFrameSize(MarquoSaverViewHandle* handle, double width, double height) {
  if (auto* view = from(handle)) view->setFrameSize(width, height);
}

void startAnimation(MarquoSaverViewHandle* handle) {
  if (auto* view = from(handle)) view->startAnimation();
}

void stopAnimation(MarquoSaverViewHandle* handle) {
  if (auto* view = from(handle)) view->stopAnimation();
}

void animateOneFrame(MarquoSaverViewHandle* handle) {
  if (auto* view = from(handle)) view->animateOneFrame();
}

double animationInterval(MarquoSaverViewHandle*) {
  return MarquoSaverView::animationInterval;
}

int hasConfigureSheet(MarquoSaverViewHandle* handle) {
  const auto* view = from(handle);
  return view && view->hasConfigureSheet() ? 1 : 0;
}

void* configureSheet(MarquoSaverViewHandle* handle) {
  auto* view = from(handle);
  return view ? static_cast<void*>(view->configureSheet()) : nullptr;
}

void release(MarquoSaverViewHandle* handle) {
  delete from(handle);
}

// The initialiser is positional and must follow the struct's field order. Swapping
// `startAnimation` and `stopAnimation` would still compile, since their types are the same.
const MarquoSaverEntry kEntry = {MARQUO_SAVER_ENTRY_VERSION,
                                 create,
                                 moveToWindow,
                                 setFrameSize,
                                 startAnimation,
                                 stopAnimation,
                                 animateOneFrame,
                                 animationInterval,
                                 hasConfigureSheet,
                                 configureSheet,
                                 release};

}  // namespace
}  // namespace marquo

// C linkage keeps the name unmangled and default visibility keeps it exported, so `dlsym` can find
// it even in a build that hides symbols.
extern "C" __attribute__((visibility("default"))) const MarquoSaverEntry* marquo_saver_entry(void) {
  return &marquo::kEntry;
}
