#pragma once
// One view of the plug-in as the host drives it, in the order the system's host calls a
// screen saver's view: made, moved into its window, started, its frame call every animation
// interval (a timer on the Qt event loop), stopped, taken out of its window, freed. The window
// always leaves after the stop; a view dropped while it runs is stopped and taken out first.
//
// Main thread, with a QApplication.
#include <QTimer>
#include <memory>
#include <string>

#include "host/saver_plugin.h"

namespace marquo::host {

// A view on a screen of its own, or the small preview of the settings window.
enum class ViewKind { Screen, Preview };

class HostedView {
 public:
  // Makes the view of the plug-in's principal class for a window of width × height points;
  // nothing when the plug-in makes none.
  static std::unique_ptr<HostedView> make(const SaverPlugin& plugin, double width, double height,
                                          ViewKind kind);
  ~HostedView();
  HostedView(const HostedView&) = delete;
  HostedView& operator=(const HostedView&) = delete;

  // Into the X11 window `window`, then started with its frame timer.
  void run(unsigned long window);
  void resize(double width, double height);
  // Stopped (its window stays).
  void stop();
  // Out of its window, after a stop.
  void leaveWindow();
  // A new options window (a QWidget*), owned by the caller; null without one.
  void* configureSheet();

 private:
  HostedView(const MarquoSaverEntry& entry, MarquoSaverViewHandle* view) : mEntry(entry), mView(view) {}

  const MarquoSaverEntry& mEntry;
  MarquoSaverViewHandle* mView;
  QTimer mFrames;
  bool mRunning = false;
  bool mInWindow = false;
};

}  // namespace marquo::host
