#include "platform/gpu/x11_connection.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <mutex>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace marquo::gpu {

namespace {

// Xlib's error handler is one for the whole process, and its default ends the process. While a
// guard lives, errors on its connection are counted instead; errors on any other connection go
// on to the handler that was set before. One guard at a time, so that handlers are restored in
// the order they were set.
std::mutex gGuardLock;
XErrorHandler gPreviousHandler = nullptr;
Display* gGuarded = nullptr;
int gErrors = 0;

int countError(Display* display, XErrorEvent* event) {
  if (display == gGuarded) {
    ++gErrors;
    return 0;
  }
  return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

class ErrorGuard {
 public:
  explicit ErrorGuard(Display* display) : mLock(gGuardLock), mDisplay(display) {
    gGuarded = display;
    gErrors = 0;
    gPreviousHandler = XSetErrorHandler(countError);
  }
  ~ErrorGuard() {
    XSetErrorHandler(gPreviousHandler);
    gGuarded = nullptr;
  }
  ErrorGuard(const ErrorGuard&) = delete;
  ErrorGuard& operator=(const ErrorGuard&) = delete;

  // Waits until the server has handled every request sent so far; true when none failed.
  bool succeeded() {
    XSync(mDisplay, False);
    return gErrors == 0;
  }
  // True when no failure has been read from the connection so far (without waiting for one).
  bool noneYet() const { return gErrors == 0; }

 private:
  std::lock_guard<std::mutex> mLock;
  Display* mDisplay;
};

}  // namespace

void* openX11(const char* name) {
  return XOpenDisplay(name);
}

void closeX11(void* display) {
  if (display) XCloseDisplay(static_cast<Display*>(display));
}

void syncX11(void* display) {
  if (display) XSync(static_cast<Display*>(display), False);
}

bool windowSize(void* display, unsigned long window, int& width, int& height) {
  width = height = 0;
  auto* x11 = static_cast<Display*>(display);
  ErrorGuard guard(x11);
  Window root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  // A refused request answers with its error instead of the reply: no need to wait for more.
  if (!XGetGeometry(x11, window, &root, &x, &y, &w, &h, &border, &depth)) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

struct SharedImage::Parts {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  GC gc = nullptr;
  bool attached = false;
  bool removed = false;  // the segment's id given up (it may name another segment afterwards)
  bool refused = false;  // a put was refused before `drawn` waited for it
};

int SharedImage::bandRows(int width, int height) {
  // Two megabytes: a frame drawn band by band costs a little for each band it is drawn in.
  constexpr int kBandBytes = 2 << 20;
  return std::clamp(kBandBytes / (std::max(width, 1) * 4), 1, std::max(height, 1));
}

std::unique_ptr<SharedImage> SharedImage::make(void* display, unsigned long window, int width, int height) {
  auto* x11 = static_cast<Display*>(display);
  if (!x11 || width < 1 || height < 1 || !XShmQueryExtension(x11)) return nullptr;
  XWindowAttributes attributes{};
  {
    ErrorGuard guard(x11);
    if (!XGetWindowAttributes(x11, window, &attributes) || !guard.succeeded()) return nullptr;
  }
  const Visual* visual = attributes.visual;
  if ((attributes.depth != 24 && attributes.depth != 32) || !visual || visual->c_class != TrueColor ||
      visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
      ImageByteOrder(x11) != LSBFirst)
    return nullptr;

  const int rows = bandRows(width, height);
  auto parts = std::make_unique<Parts>();
  parts->segment.shmid = -1;
  parts->segment.shmaddr = reinterpret_cast<char*>(-1);
  // The image and the segment are let go by the destructor, whichever of them were made.
  std::unique_ptr<SharedImage> made(new SharedImage(display, window, width, rows, std::move(parts)));
  Parts& p = *made->mParts;
  p.image = XShmCreateImage(x11, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                            &p.segment, static_cast<unsigned>(width), static_cast<unsigned>(rows));
  if (!p.image || p.image->bits_per_pixel != 32 || p.image->bytes_per_line != width * 4) return nullptr;
  const auto bytes = static_cast<std::size_t>(p.image->bytes_per_line) * static_cast<std::size_t>(rows);
  p.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (p.segment.shmid < 0) return nullptr;
  p.segment.shmaddr = static_cast<char*>(shmat(p.segment.shmid, nullptr, 0));
  if (p.segment.shmaddr == reinterpret_cast<char*>(-1)) return nullptr;
  p.image->data = p.segment.shmaddr;
  p.segment.readOnly = True;  // the server only reads from it
  bool attached = false;
  {
    ErrorGuard guard(x11);
    XShmAttach(x11, &p.segment);
    attached = guard.succeeded();
    if (attached) {
      p.attached = true;
      p.gc = XCreateGC(x11, window, 0, nullptr);
      attached = guard.succeeded();
    }
  }
  // Attached (or refused) by now: the segment needs no id any more.
  shmctl(p.segment.shmid, IPC_RMID, nullptr);
  p.removed = true;
  if (!attached) return nullptr;
  return made;
}

SharedImage::SharedImage(void* display, unsigned long window, int width, int bandRows,
                         std::unique_ptr<Parts> parts)
    : mDisplay(display), mWindow(window), mWidth(width), mRows(bandRows), mParts(std::move(parts)) {}

SharedImage::~SharedImage() {
  auto* x11 = static_cast<Display*>(mDisplay);
  Parts& p = *mParts;
  if (p.attached || p.gc) {
    ErrorGuard guard(x11);
    if (p.attached) XShmDetach(x11, &p.segment);
    if (p.gc) XFreeGC(x11, p.gc);
    guard.succeeded();
  }
  if (p.image) {
    p.image->data = nullptr;  // the segment's, not Xlib's to free
    XDestroyImage(p.image);
  }
  if (p.segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(p.segment.shmaddr);
  if (p.segment.shmid >= 0 && !p.removed) shmctl(p.segment.shmid, IPC_RMID, nullptr);
}

void* SharedImage::pixels() const {
  return mParts->segment.shmaddr;
}

void SharedImage::put(int top, int rows) {
  auto* x11 = static_cast<Display*>(mDisplay);
  ErrorGuard guard(x11);
  XShmPutImage(x11, mWindow, mParts->gc, mParts->image, 0, 0, 0, top, static_cast<unsigned>(mWidth),
               static_cast<unsigned>(std::min(rows, mRows)), False);
  XFlush(x11);
  // The request needs no reply: an error it meets stays in the connection until `drawn` reads it
  // there, or one was read while it was sent.
  mParts->refused = mParts->refused || !guard.noneYet();
}

bool SharedImage::drawn() {
  ErrorGuard guard(static_cast<Display*>(mDisplay));
  const bool refused = !guard.succeeded() || mParts->refused;
  mParts->refused = false;
  return !refused;
}

}  // namespace marquo::gpu
