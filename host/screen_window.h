#pragma once
// The black, frameless window a host shows a view in: full screen on a monitor (above every
// other window, the pointer hidden), or an ordinary titled window. Made shown and exposed.
// Main thread, with a QApplication.
#include <QRect>
#include <QWidget>
#include <memory>

namespace marquo::host {

// Covering `area` of the screen; nothing when the window was not exposed within a few seconds.
std::unique_ptr<QWidget> makeScreenWindow(const QRect& area);
// An ordinary window of the given size and title.
std::unique_ptr<QWidget> makeOrdinaryWindow(int width, int height, const QString& title);
// Processes events until `window` is exposed, at most a few seconds; true when it is.
bool waitExposed(QWidget& window);

}  // namespace marquo::host
