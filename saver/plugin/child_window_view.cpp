#include "saver/plugin/child_window_view.h"

#include "platform/log/log.h"

// Xlib last: its macros clash with C++ names.
#include <X11/Xlib.h>

namespace marquo {
namespace {

const log::Logger& viewLog() {
  static const log::Logger logger("studio.pellwick.marquo.saver", "view");
  return logger;
}

// The plug-in's own connection for its child windows, opened once; none without a display.
Display* display() {
  static Display* const opened = XOpenDisplay(nullptr);
  return opened;
}

}  // namespace

std::shared_ptr<ChildWindowView> ChildWindowView::make(const std::shared_ptr<gpu::Device>& device,
                                                       unsigned long parent) {
  Display* const connection = display();
  if (!connection || !device) return nullptr;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(connection, parent, &attributes)) {
    viewLog().error("XGetWindowAttributes failed for the host's window");
    return nullptr;
  }
  XSetWindowAttributes set{};
  set.background_pixel = BlackPixel(connection, XScreenNumberOfScreen(attributes.screen));
  // Input goes on to the host's window, which ends the screen saver on it.
  set.event_mask = NoEventMask;
  const Window child = XCreateWindow(connection, parent, 0, 0, static_cast<unsigned>(attributes.width),
                                     static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput,
                                     attributes.visual, CWBackPixel | CWEventMask, &set);
  if (!child) {
    viewLog().error("XCreateWindow failed for the view's surface");
    return nullptr;
  }
  XMapWindow(connection, child);
  XSync(connection, False);
  auto surface = view::WindowView::make(device, child, 1.0);
  if (!surface) {
    viewLog().error("no window surface for the view's child window");
    XDestroyWindow(connection, child);
    XSync(connection, False);
    return nullptr;
  }
  return std::shared_ptr<ChildWindowView>(new ChildWindowView(child, std::move(surface)));
}

ChildWindowView::~ChildWindowView() {
  // The EGL surface goes before the window it draws into.
  mSurface.reset();
  if (Display* const connection = display()) {
    XDestroyWindow(connection, mWindow);
    XSync(connection, False);
  }
}

void ChildWindowView::resize(int width, int height) {
  Display* const connection = display();
  if (!connection || width < 1 || height < 1) return;
  XResizeWindow(connection, mWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(connection, False);
}

}  // namespace marquo
