#pragma once
// The saver views' start, stop and halt rules over their records, and the registry of live
// views they share (`MarquoSaverView::all`).
//
// The registry holds records weakly: a view that its host frees drops out by itself. A view
// enters it when it is made and again on every start, and leaves it only in a halt that finds
// it without a window. The engine and the link run from the first start until a halt finds no
// registered view that still holds a surface; the sound is stopped by a halt that finds no
// surface-holding view animating.
//
// Main thread only; the parts are called on it, in the order the rules give.
#include <functional>
#include <memory>
#include <vector>

#include "platform/log/log.h"
#include "saver/view/saver_parts.h"
#include "saver/view/view_record.h"

namespace marquo {

class SaverViews {
 public:
  // Makes a view's surface for its bounds; nothing when no surface can be had (the view then
  // stays black).
  using ScreenMaker = std::function<std::shared_ptr<view::View>(const ViewRecord& view)>;

  // `parts` must outlive the registry.
  SaverViews(SaverParts& parts, log::Logger log);

  // Registers a view (again); nothing when it is registered.
  void enter(const std::shared_ptr<ViewRecord>& view);
  bool registered(const ViewRecord& view) const;
  // The registered views that are still alive, in the order they entered.
  std::vector<std::shared_ptr<ViewRecord>> views() const;

  // The host's start: animating, "start <who>", registered, a surface made once and attached,
  // then link, engine and sound started.
  void start(const std::shared_ptr<ViewRecord>& view, const ScreenMaker& makeScreen);
  // The host's stop: no longer animating; a halt when the view has no window or is a preview.
  void stop(ViewRecord& view);
  // The view's window changed (`hasWindow` already set); a halt when it has none.
  void movedToWindow(ViewRecord& view);
  // Tears down the surfaces of `halting` and of every registered view without a window, drops
  // the windowless ones from the registry, then stops the sound and the shared services as
  // the remaining surfaces and their animation allow.
  void halt(ViewRecord& halting);
  // A view that is being freed: when it still holds a surface or animates, it is halted as one
  // that left its window, so that nothing it started outlives every view.
  void freed(ViewRecord& view);

 private:
  void tearDown(ViewRecord& view);

  SaverParts& mParts;
  log::Logger mLog;
  std::vector<std::weak_ptr<ViewRecord>> mAll;
};

}  // namespace marquo
