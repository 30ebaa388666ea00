#pragma once
// The monitors of an X screen as XRandR lists them (its active monitors, which an Xvfb screen
// gets from `xrandr --setmonitor`), or the whole screen when XRandR lists none.
#include <string>
#include <vector>

namespace marquo::host {

struct Monitor {
  std::string name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The monitors of the default screen of the display `display` (an Xlib Display*), left to
// right then top to bottom; empty only when the display is not open.
std::vector<Monitor> monitors(void* display);

}  // namespace marquo::host
