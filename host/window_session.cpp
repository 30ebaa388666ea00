#include "host/window_session.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "host/event_loop.h"
#include "host/hosted_view.h"
#include "host/screen_window.h"

// Xlib last: its macros clash with C++ names.
#include <X11/Xlib.h>

namespace marquo::host {
namespace {

// Passes the window's new size on to the view in it.
class FollowSize final : public QObject {
 public:
  explicit FollowSize(HostedView& view) : mView(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      mView.resize(size.width(), size.height());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  HostedView& mView;
};

// Runs the event loop until a signal, the given seconds, or the application quits; then ends
// the view in the system's order.
int runView(std::unique_ptr<HostedView> view, std::optional<double> seconds) {
  runUntilEnd(seconds);
  view->stop();
  view->leaveWindow();
  view.reset();
  return 0;
}

int gWindowErrors = 0;
int countError(Display*, XErrorEvent*) {
  ++gWindowErrors;
  return 0;
}

// The window's attributes, asked with an error handler of our own, so that a window id that
// names no window is an answer rather than the end of the process.
bool windowAttributes(Display* display, Window window, XWindowAttributes& attributes) {
  XSync(display, False);
  gWindowErrors = 0;
  auto* previous = XSetErrorHandler(countError);
  const Status status = XGetWindowAttributes(display, window, &attributes);
  XSync(display, False);
  XSetErrorHandler(previous);
  return status != 0 && gWindowErrors == 0;
}

Display* x11Display() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

}  // namespace

int runWindow(const SaverPlugin& plugin, std::optional<double> seconds) {
  if (!x11Display()) {
    std::fprintf(stderr, "marquo-host: window mode needs the X11 (xcb) platform\n");
    return 1;
  }
  auto window = makeOrdinaryWindow(1280, 720, "Marquo");
  if (!window) {
    std::fprintf(stderr, "marquo-host: the window was not shown\n");
    return 1;
  }
  auto view = HostedView::make(plugin, window->width(), window->height(), ViewKind::Screen);
  if (!view) {
    std::fprintf(stderr, "marquo-host: the plug-in made no %s\n", plugin.principalClass().c_str());
    return 1;
  }
  view->run(static_cast<unsigned long>(window->winId()));
  FollowSize follow(*view);
  window->installEventFilter(&follow);
  const int status = runView(std::move(view), seconds);
  window->removeEventFilter(&follow);
  return status;
}

int runHack(const SaverPlugin& plugin, std::optional<unsigned long> window, std::optional<double> seconds) {
  Display* display = x11Display();
  if (!display) {
    std::fprintf(stderr, "marquo-host: the hack needs the X11 (xcb) platform\n");
    return 1;
  }
  const Window target = window ? *window : DefaultRootWindow(display);
  XWindowAttributes attributes{};
  if (!windowAttributes(display, target, attributes)) {
    std::fprintf(stderr, "marquo-host: no window 0x%lx on this display\n", target);
    return 1;
  }
  auto view = HostedView::make(plugin, attributes.width, attributes.height, ViewKind::Screen);
  if (!view) {
    std::fprintf(stderr, "marquo-host: the plug-in made no %s\n", plugin.principalClass().c_str());
    return 1;
  }
  view->run(target);
  return runView(std::move(view), seconds);
}

}  // namespace marquo::host
