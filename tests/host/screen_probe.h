#pragma once
// Reads what an X server shows, for the host's tests: two monitors set on one wide screen, and
// how much of an area is lit. Include after every other header: Xlib's macros clash with C++
// names.
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace marquo::test {

// Makes the default screen of `display` two monitors side by side, "left" and "right", each
// half of the screen wide; false when XRandR refuses.
inline bool setTwoMonitors(Display* display) {
  const Window root = DefaultRootWindow(display);
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
  if (!monitor) return false;
  monitor->width = width / 2;
  monitor->height = height;
  monitor->mwidth = 300;
  monitor->mheight = 170;
  monitor->name = XInternAtom(display, "left", False);
  monitor->x = 0;
  XRRSetMonitor(display, root, monitor);
  monitor->name = XInternAtom(display, "right", False);
  monitor->x = width / 2;
  XRRSetMonitor(display, root, monitor);
  XRRFreeMonitors(monitor);
  XSync(display, False);
  int count = 0;
  XRRMonitorInfo* listed = XRRGetMonitors(display, root, True, &count);
  if (listed) XRRFreeMonitors(listed);
  return count >= 2;
}

// The share of the pixels of the window's area x, y, width × height whose brightest channel is
// above 160: the lit dots of a sign (the board's unlit dots and the night sky stay far below).
inline double litShare(Display* display, Window window, int x, int y, int width, int height) {
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return 0;
  long lit = 0;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      const unsigned long r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
      if (r > 160 || g > 160 || b > 160) ++lit;
    }
  XDestroyImage(image);
  return static_cast<double>(lit) / (static_cast<double>(width) * height);
}

}  // namespace marquo::test
