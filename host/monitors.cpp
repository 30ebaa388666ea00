/*
 * Asks XRandR for the default screen's active monitors, falls back to one entry the size of the
 * whole screen, and sorts the result. The display is borrowed: it is neither opened nor closed
 * here.
 */
#include "host/monitors.h"

#include <algorithm>

// Xlib last: its macros clash with C++ names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace marquo::host {

std::vector<Monitor> monitors(void* opened) {
  auto* display = static_cast<Display*>(opened);
  std::vector<Monitor> found;
  if (!display) return found;
  const int screen = DefaultScreen(display);
  int event = 0, error = 0, major = 0, minor = 0;
  // Listing monitors needs RandR 1.5: 1.4 fails this test and leaves the list empty for the
  // fallback, while 1.5 and 2.0 pass.
  if (XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, RootWindow(display, screen), True, &count);
    for (int i = 0; info && i < count; ++i) {
      if (info[i].width < 1 || info[i].height < 1) continue;
      Monitor monitor;
      // Xlib allocates the name, so it is copied before XFree; without one the monitor keeps an
      // empty name.
      if (char* name = XGetAtomName(display, info[i].name)) {
        monitor.name = name;
        XFree(name);
      }
      monitor.x = info[i].x;
      monitor.y = info[i].y;
      monitor.width = info[i].width;
      monitor.height = info[i].height;
      found.push_back(monitor);
    }
    if (info) XRRFreeMonitors(info);
  }
  if (found.empty())
    found.push_back({"screen", 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
  std::sort(found.begin(), found.end(),
            [](const Monitor& a, const Monitor& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return found;
}

}  // namespace marquo::host
