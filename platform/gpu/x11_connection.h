#pragma once
// The layer's X11 connection calls, kept apart because Xlib's macros clash with C++ names.
#include <memory>

namespace marquo::gpu {

void* openX11(const char* name);  // nullptr when the display cannot be opened
void closeX11(void* display);
// Flushes the connection and waits until the server has handled everything sent on it.
void syncX11(void* display);
// A window's size in pixels; false (and 0 × 0) when the window is gone.
bool windowSize(void* display, unsigned long window, int& width, int& height);

// An image of a window's pixels in memory shared with the X server (MIT-SHM): the server reads
// a frame put into the window from the segment instead of from the connection. The segment is
// marked for removal as soon as the server has attached it, so it goes with the last process
// that has it attached even if this one dies.
class SharedImage {
 public:
  // Nothing when the server has no MIT-SHM, refuses to attach the segment (it does not share
  // this machine's memory), or the window's pixels are not 32-bit words of blue, green, red and
  // a fourth byte in that byte order (a 24- or 32-bit TrueColor visual).
  static std::unique_ptr<SharedImage> make(void* display, unsigned long window, int width, int height);
  ~SharedImage();
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // width × height pixels of four bytes (B, G, R, the fourth), rows from the top, tightly packed.
  void* pixels() const;
  // Puts the image into the window and waits until the server has drawn it; false when the
  // server refused it (the window is gone).
  bool show();

 private:
  struct Parts;
  SharedImage(void* display, unsigned long window, int width, int height, std::unique_ptr<Parts> parts);
  void* mDisplay;
  unsigned long mWindow;
  int mWidth;
  int mHeight;
  std::unique_ptr<Parts> mParts;
};

}  // namespace marquo::gpu
