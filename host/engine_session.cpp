/*
 * Runs the screen saver on the monitors: makes a window and a view for each, grabs the keyboard,
 * blocks in the event loop and then takes everything down in a fixed order. The views are declared
 * after the windows, so an early return also destroys the stored views before the windows they are
 * in.
 */
#include "host/engine_session.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/event_loop.h"
#include "host/hosted_view.h"
#include "host/input_ends.h"
#include "host/monitors.h"
#include "host/screen_window.h"

namespace marquo::host {

int runEngine(const SaverPlugin& plugin, std::optional<double> seconds) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display()) {
    std::fprintf(stderr, "marquo-host: engine mode needs the X11 (xcb) platform\n");
    return 1;
  }
  std::vector<std::unique_ptr<QWidget>> windows;
  std::vector<std::unique_ptr<HostedView>> views;
  for (const Monitor& monitor : monitors(x11->display())) {
    auto window = makeScreenWindow(QRect(monitor.x, monitor.y, monitor.width, monitor.height));
    // A monitor whose window can't be made is left out, while a view that can't be made ends the
    // whole run.
    if (!window) continue;
    auto view = HostedView::make(plugin, monitor.width, monitor.height, ViewKind::Screen);
    if (!view) {
      std::fprintf(stderr, "marquo-host: the plug-in made no %s\n", plugin.principalClass().c_str());
      return 1;
    }
    view->run(static_cast<unsigned long>(window->winId()));
    windows.push_back(std::move(window));
    views.push_back(std::move(view));
  }
  if (views.empty()) {
    std::fprintf(stderr, "marquo-host: no window could be shown on any monitor\n");
    return 1;
  }
  // One window takes the keys for all monitors; the filter on the application sees the events of
  // every window.
  windows.front()->grabKeyboard();

  InputEnds input([] { QApplication::quit(); });
  qApp->installEventFilter(&input);
  runUntilEnd(seconds);
  qApp->removeEventFilter(&input);

  // As the system ends a screen saver: every view stops, then every window goes, then the
  // views are freed.
  for (auto& view : views) view->stop();
  // A second pass, so that no view leaves its window while another still animates.
  for (auto& view : views) view->leaveWindow();
  views.clear();
  // Released while the window still exists; the next line frees it.
  windows.front()->releaseKeyboard();
  windows.clear();
  return 0;
}

}  // namespace marquo::host
