#pragma once
// The settings window of preview mode: a small preview of the screen saver (a view made as the
// preview) above an Options button, which shows the plug-in's options window, a new one on
// every press, transient for the settings window.
//
// Main thread, with a QApplication on the X11 (xcb) platform.
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "host/hosted_view.h"
#include "host/saver_plugin.h"

namespace marquo::host {

class SettingsWindow final : public QWidget {
 public:
  // The preview's size, points.
  static constexpr int PREVIEW_WIDTH = 480;
  static constexpr int PREVIEW_HEIGHT = 300;

  explicit SettingsWindow(const SaverPlugin& plugin);
  // Ends the preview and closes the options windows it showed.
  ~SettingsWindow() override;

  // Makes the preview view and runs it in the preview area; call once the window is shown.
  // False when the plug-in makes no view.
  bool startPreview();
  // Stops the preview, takes it out of its window and frees it; nothing when none runs.
  void endPreview();

  QWidget* previewArea() const { return mPreviewArea; }
  QPushButton* optionsButton() const { return mOptions; }
  // The options windows shown so far that are still open, oldest first.
  std::vector<QWidget*> sheets() const;

 private:
  void showOptions();

  const SaverPlugin& mPlugin;
  QWidget* mPreviewArea;
  QPushButton* mOptions;
  std::unique_ptr<HostedView> mPreview;
  std::vector<QPointer<QWidget>> mSheets;
};

}  // namespace marquo::host
