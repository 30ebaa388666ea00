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

// A band of rows of a window's pixels in memory shared with the X server (MIT-SHM): the server
// reads what is put into the window from the segment instead of from the connection. A frame
// goes out band by band, so the segment is a small part of a frame. The segment is marked for
// removal as soon as the server has attached it, so it goes with the last process that has it
// attached even if this one dies.
class SharedImage {
 public:
  // Rows of a window `width` wide, as many as fit two megabytes, at most `height` (and one at
  // least). Nothing when the server has no MIT-SHM, refuses to attach the segment (it does not
  // share this machine's memory), or the window's pixels are not 32-bit words of blue, green,
  // red and a fourth byte in that byte order (a 24- or 32-bit TrueColor visual).
  static std::unique_ptr<SharedImage> make(void* display, unsigned long window, int width, int height);
  ~SharedImage();
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  // The rows of the band `make` makes for a window of that size.
  static int bandRows(int width, int height);

  int width() const { return mWidth; }
  int rows() const { return mRows; }
  // width × rows pixels of four bytes (B, G, R, the fourth), rows from the top, tightly packed.
  void* pixels() const;
  // Puts the first `rows` rows into the window from its row `top` down, in two steps so that the
  // caller works while the server draws: `put` sends the rows and returns at once; the segment
  // must not be written again until `drawn` has returned, once the server has drawn them (false
  // when the server refused them: the window is gone). Nothing else may read the connection in
  // between, since a refusal is counted only by `drawn`.
  void put(int top, int rows);
  bool drawn();

 private:
  struct Parts;
  SharedImage(void* display, unsigned long window, int width, int rows, std::unique_ptr<Parts> parts);
  void* mDisplay;
  unsigned long mWindow;
  int mWidth;
  int mRows;
  std::unique_ptr<Parts> mParts;
};

}  // namespace marquo::gpu
