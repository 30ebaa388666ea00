#pragma once
// The plug-in's principal class "MarquoSaverView": one view per display a host shows the
// screen saver on, and one for the preview in the settings window. The view draws nothing
// itself: it makes its drawing surface on its first start, hands it to the process's engine,
// which draws the sign at 60 frames a second, and starts the link and the sound. The views
// share the engine, the link and the sound through the registry of live views (`all`); the
// last view to go stops them.
//
// A host calls, on the main thread and after its QApplication exists: `make`, then
// `moveToWindow` with the X11 window that holds the view, `startAnimation`, `animateOneFrame`
// every `animationInterval` seconds, `stopAnimation`, `moveToWindow` with no window, and frees
// the view. It may call them in any order; a view freed while it still draws is halted first.
#include <memory>
#include <optional>
#include <string>

#include "platform/log/log.h"
#include "saver/view/saver_views.h"
#include "saver/view/view_record.h"

class QWidget;

namespace marquo {

class MarquoSaverView {
 public:
  // The host's animation timer fires once a minute, and its frame call does nothing.
  static constexpr double animationInterval = 60;

  // A view of width × height points; nothing for a size that is not a positive finite number.
  static std::unique_ptr<MarquoSaverView> make(double width, double height, Preview preview);
  // The class cannot be made from an archive: always nothing.
  static std::unique_ptr<MarquoSaverView> fromArchive();
  ~MarquoSaverView();
  MarquoSaverView(const MarquoSaverView&) = delete;
  MarquoSaverView& operator=(const MarquoSaverView&) = delete;

  // The registry of the process's live views, and the views' log (subsystem
  // "studio.pellwick.marquo.saver", category "view").
  static SaverViews& all();
  static const log::Logger& log();

  // The view's name in log lines: "<hex identity> preview=<flag> <width>x<height>".
  std::string who() const { return mRecord->who(); }
  bool isPreview() const { return mRecord->preview == Preview::Yes; }
  bool isAnimating() const { return mRecord->animating; }
  bool hasScreen() const { return mRecord->screen != nullptr; }
  std::optional<unsigned long> window() const { return mWindow; }

  // The host put the view into `window` (an X11 window id), or took it out (none); then
  // `viewDidMoveToWindow` follows, as the host's toolkit calls it.
  void moveToWindow(std::optional<unsigned long> window);
  void viewDidMoveToWindow();
  // The host resized the view (points); its surface follows.
  void setFrameSize(double width, double height);

  void startAnimation();
  void stopAnimation();
  void animateOneFrame() {}
  bool hasConfigureSheet() const { return true; }
  // A new options window on every call (`Sheet::make`), owned by the caller until it closes: a
  // closed window deletes itself.
  QWidget* configureSheet();

 private:
  explicit MarquoSaverView(std::shared_ptr<ViewRecord> record);
  std::shared_ptr<view::View> makeScreen() const;

  std::shared_ptr<ViewRecord> mRecord;
  std::optional<unsigned long> mWindow;
};

}  // namespace marquo
