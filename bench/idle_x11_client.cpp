// The bare X11 client the host's benchmark measures it against: a mapped 1920 × 1080 window
// whose client wakes 60 times a second, handles whatever events came, and draws nothing. Runs
// until it is sent SIGTERM.
#include <time.h>

#include <X11/Xlib.h>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1920, 1080, 0,
                                            BlackPixel(display, screen), BlackPixel(display, screen));
  XSelectInput(display, window, ExposureMask | KeyPressMask);
  XMapWindow(display, window);
  XFlush(display);
  const timespec beat{0, 1000000000L / 60};
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    nanosleep(&beat, nullptr);
  }
}
