/*
 * Turns the host's start, stop, window and free events into calls on the shared parts. A start
 * registers the record, makes its surface if it has none and starts link, engine and sound; the
 * other events end in a halt when their condition holds. Nothing counts starts against stops: a
 * halt tears surfaces down first, then reads the registry again to see which services may still
 * run.
 */
#include "saver/view/saver_views.h"

#include <algorithm>
#include <utility>

namespace marquo {

SaverViews::SaverViews(SaverParts& parts, log::Logger log) : mParts(parts), mLog(std::move(log)) {}

void SaverViews::enter(const std::shared_ptr<ViewRecord>& view) {
  std::erase_if(mAll, [](const std::weak_ptr<ViewRecord>& entry) { return entry.expired(); });
  if (!registered(*view)) mAll.push_back(view);
}

bool SaverViews::registered(const ViewRecord& view) const {
  return std::any_of(mAll.begin(), mAll.end(),
                     [&](const std::weak_ptr<ViewRecord>& entry) { return entry.lock().get() == &view; });
}

std::vector<std::shared_ptr<ViewRecord>> SaverViews::views() const {
  std::vector<std::shared_ptr<ViewRecord>> alive;
  for (const auto& entry : mAll)
    if (auto view = entry.lock()) alive.push_back(std::move(view));
  return alive;
}

void SaverViews::start(const std::shared_ptr<ViewRecord>& view, const ScreenMaker& makeScreen) {
  view->animating = true;
  mLog.info("start " + view->who());
  enter(view);
  if (!view->screen) view->screen = makeScreen(*view);
  if (view->screen) mParts.attach(view->screen);
  mParts.startLink();
  mParts.startEngine();
  mParts.startSound(view->preview);
}

void SaverViews::stop(ViewRecord& view) {
  view.animating = false;
  // A full-size view stopped inside its window keeps its surface and its services, sound included,
  // until it loses the window.
  if (!view.hasWindow || view.preview == Preview::Yes) halt(view);
}

void SaverViews::movedToWindow(ViewRecord& view) {
  if (!view.hasWindow) halt(view);
}

void SaverViews::tearDown(ViewRecord& view) {
  if (view.screen) {
    mLog.info("stop " + view.who());
    mParts.detach(*view.screen);
    view.screen.reset();
  }
  // A view still in a window loses its surface but stays registered, so later halts still count
  // it.
  if (!view.hasWindow)
    std::erase_if(mAll, [&](const std::weak_ptr<ViewRecord>& entry) {
      const auto held = entry.lock();
      return !held || held.get() == &view;
    });
}

void SaverViews::halt(ViewRecord& halting) {
  // A snapshot: tearing down edits the registry.
  const auto snapshot = views();
  bool haltingSeen = false;
  for (const auto& view : snapshot) {
    if (view.get() == &halting) haltingSeen = true;
    // With a halting preview A in a window, B without one and C in one, A and B are torn down and
    // C stays.
    if (view.get() != &halting && view->hasWindow) continue;
    tearDown(*view);
  }
  // A view that an earlier halt dropped still loses whatever it holds.
  if (!haltingSeen) tearDown(halting);

  // Read afresh, because the snapshot still holds the views just dropped.
  const auto remaining = views();
  std::vector<std::shared_ptr<ViewRecord>> live;
  std::copy_if(remaining.begin(), remaining.end(), std::back_inserter(live),
               [](const std::shared_ptr<ViewRecord>& view) { return view->screen != nullptr; });
  const bool anyAnimating = std::any_of(
      live.begin(), live.end(), [](const std::shared_ptr<ViewRecord>& view) { return view->animating; });
  if (!anyAnimating) mParts.stopSound();
  if (live.empty()) {
    mParts.stopEngine();
    mParts.stopLink();
  }
}

void SaverViews::freed(ViewRecord& view) {
  // A view already halted and not animating has nothing to give back.
  if (!view.screen && !view.animating) return;
  view.animating = false;
  view.hasWindow = false;
  halt(view);
}

}  // namespace marquo
