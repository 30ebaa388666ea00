#include "platform/gpu/x11_connection.h"

#include <X11/Xlib.h>

namespace marquo::gpu {

void* openX11(const char* name) {
  return XOpenDisplay(name);
}

void closeX11(void* display) {
  if (display) XCloseDisplay(static_cast<Display*>(display));
}

}  // namespace marquo::gpu

namespace marquo::gpu {

void syncX11(void* display) {
  if (display) XSync(static_cast<Display*>(display), False);
}

}  // namespace marquo::gpu
