/*
 * Makes the black windows that views are shown in. Both makers set the window up, show it and then
 * process events until the window system reports it exposed, so a caller gets a window that is on
 * screen or a null pointer.
 */
#include "host/screen_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>

namespace marquo::host {
namespace {

constexpr int kExposeMilliseconds = 5000;

void paintBlack(QWidget& window) {
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::black);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
}

}  // namespace

bool waitExposed(QWidget& window) {
  QElapsedTimer waited;
  waited.start();
  // The native window handle can be null until the widget is shown, so it is tested before use.
  while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
         waited.elapsed() < kExposeMilliseconds)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  // The loop also ends on the time limit, so the state is asked again.
  return window.windowHandle() && window.windowHandle()->isExposed();
}

std::unique_ptr<QWidget> makeScreenWindow(const QRect& area) {
  // Bypassing the window manager leaves the window unframed and exactly at `area`.
  auto window =
      std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                             Qt::X11BypassWindowManagerHint);
  paintBlack(*window);
  window->setGeometry(area);
  // Without tracking, Qt reports pointer moves only while a button is held.
  window->setMouseTracking(true);
  window->setCursor(Qt::BlankCursor);
  window->show();
  if (!waitExposed(*window)) {
    std::fprintf(stderr, "marquo-host: the window at %d,%d was not shown\n", area.x(), area.y());
    return nullptr;
  }
  return window;
}

std::unique_ptr<QWidget> makeOrdinaryWindow(int width, int height, const QString& title) {
  auto window = std::make_unique<QWidget>();
  paintBlack(*window);
  window->setWindowTitle(title);
  window->resize(width, height);
  window->show();
  if (!waitExposed(*window)) return nullptr;
  return window;
}

}  // namespace marquo::host
