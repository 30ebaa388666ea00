#pragma once
// The layer's X11 connection calls, kept apart because Xlib's macros clash with C++ names.
namespace marquo::gpu {

void* openX11(const char* name);  // nullptr when the display cannot be opened
void closeX11(void* display);
// Flushes the connection and waits until the server has handled everything sent on it.
void syncX11(void* display);

}  // namespace marquo::gpu
