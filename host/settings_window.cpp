/*
 * Lays out the preview area above the Options button and owns the view running in that area.
 * startPreview makes the view and puts it in the area's native window; endPreview undoes this and
 * may be called at any time. The button asks the running view for an options window, which can be
 * closed by the user or by the destructor.
 */
#include "host/settings_window.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace marquo::host {

SettingsWindow::SettingsWindow(const SaverPlugin& plugin)
    : mPlugin(plugin), mPreviewArea(new QWidget(this)), mOptions(new QPushButton("Options…", this)) {
  setWindowTitle("Screen Saver");
  // The preview draws into a window of its own inside the settings window.
  mPreviewArea->setAttribute(Qt::WA_NativeWindow);
  // Fixed at the size the view is made with, so the two stay equal without passing on any resize.
  mPreviewArea->setFixedSize(PREVIEW_WIDTH, PREVIEW_HEIGHT);
  QPalette palette = mPreviewArea->palette();
  palette.setColor(QPalette::Window, Qt::black);
  mPreviewArea->setPalette(palette);
  mPreviewArea->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Marquo", this));
  layout->addWidget(mPreviewArea);
  layout->addWidget(mOptions, 0, Qt::AlignRight);
  connect(mOptions, &QPushButton::clicked, this, [this] { showOptions(); });
}

SettingsWindow::~SettingsWindow() {
  // Ended here because the preview area, a child widget, is destroyed later by the base class; the
  // view must be out of it by then.
  endPreview();
  // The pointer of a sheet that was already closed and deleted is null, and deleting it does
  // nothing.
  for (const auto& sheet : mSheets) delete sheet.data();
}

bool SettingsWindow::startPreview() {
  // A second call keeps the running view and reports success.
  if (mPreview) return true;
  mPreview = HostedView::make(mPlugin, PREVIEW_WIDTH, PREVIEW_HEIGHT, ViewKind::Preview);
  if (!mPreview) {
    std::fprintf(stderr, "marquo-host: the plug-in made no %s\n", mPlugin.principalClass().c_str());
    return false;
  }
  mPreview->run(static_cast<unsigned long>(mPreviewArea->winId()));
  return true;
}

void SettingsWindow::endPreview() {
  if (!mPreview) return;
  // The order matters: animation stops while the view still has its window, and the view is freed
  // after leaving it.
  mPreview->stop();
  mPreview->leaveWindow();
  mPreview.reset();
}

std::vector<QWidget*> SettingsWindow::sheets() const {
  std::vector<QWidget*> open;
  for (const auto& sheet : mSheets)
    if (sheet) open.push_back(sheet.data());
  return open;
}

void SettingsWindow::showOptions() {
  // The sheet comes from the view, so without a preview the button does nothing.
  if (!mPreview) return;
  auto* sheet = static_cast<QWidget*>(mPreview->configureSheet());
  if (!sheet) return;
  // Closing the sheet deletes it, which turns its QPointer in mSheets null.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // Made now, so that its window can be made transient for ours before it shows.
  sheet->winId();
  if (sheet->windowHandle() && windowHandle()) sheet->windowHandle()->setTransientParent(windowHandle());
  sheet->show();
  // Drops the sheets closed since the last press, so the list does not grow with each one; the
  // rest keep their order.
  mSheets.erase(
      std::remove_if(mSheets.begin(), mSheets.end(), [](const QPointer<QWidget>& kept) { return !kept; }),
      mSheets.end());
  mSheets.emplace_back(sheet);
}

}  // namespace marquo::host
