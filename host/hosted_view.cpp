/*
 * Drives one plug-in view through the plug-in's entry functions, with two flags for whether it is
 * started and whether it is in a window. The flags make a repeated stop or leaveWindow do nothing,
 * so the destructor can run both in any state before the release.
 */
#include "host/hosted_view.h"

#include <algorithm>
#include <cmath>

namespace marquo::host {

std::unique_ptr<HostedView> HostedView::make(const SaverPlugin& plugin, double width, double height,
                                             ViewKind kind) {
  const auto& entry = plugin.entry();
  MarquoSaverViewHandle* view =
      entry.create(plugin.principalClass().c_str(), width, height, kind == ViewKind::Preview ? 1 : 0);
  if (!view) return nullptr;
  // The view keeps a reference to the entry, which must outlive it.
  return std::unique_ptr<HostedView>(new HostedView(entry, view));
}

HostedView::~HostedView() {
  stop();
  leaveWindow();
  mEntry.release(mView);
}

void HostedView::run(unsigned long window) {
  mEntry.moveToWindow(mView, window);
  mInWindow = true;
  mEntry.startAnimation(mView);
  mRunning = true;
  const double seconds = mEntry.animationInterval(mView);
  // An interval of 1/30 s gives 33 ms, 0 is raised to 1 ms, and an infinite or NaN one means a
  // frame a minute.
  const double milliseconds = std::isfinite(seconds) ? std::clamp(seconds * 1000, 1.0, 3.6e6) : 60000;
  mFrames.setTimerType(Qt::CoarseTimer);
  QObject::connect(&mFrames, &QTimer::timeout, [this] { mEntry.animateOneFrame(mView); });
  mFrames.start(static_cast<int>(milliseconds));
}

void HostedView::resize(double width, double height) {
  mEntry.setFrameSize(mView, width, height);
}

void HostedView::stop() {
  if (!mRunning) return;
  mFrames.stop();
  mEntry.stopAnimation(mView);
  mRunning = false;
}

void HostedView::leaveWindow() {
  if (!mInWindow) return;
  stop();
  mEntry.moveToWindow(mView, 0);
  mInWindow = false;
}

void* HostedView::configureSheet() {
  return mEntry.hasConfigureSheet(mView) ? mEntry.configureSheet(mView) : nullptr;
}

}  // namespace marquo::host
