// Preloaded into another GL program to count its frames: every eglSwapBuffers call bumps a
// counter, written as decimal text at the start of the file named by MARQUO_SWAP_COUNT_FILE.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using SwapBuffers = unsigned (*)(void*, void*);

long frames = 0;

void record() {
  static const int fd = [] {
    const char* path = std::getenv("MARQUO_SWAP_COUNT_FILE");
    return path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  }();
  if (fd < 0) return;
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%-20ld\n", frames);
  if (n > 0) (void)!pwrite(fd, text, static_cast<std::size_t>(n), 0);
}

}  // namespace

extern "C" unsigned eglSwapBuffers(void* display, void* surface) {
  static const auto next = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "eglSwapBuffers"));
  const unsigned done = next ? next(display, surface) : 0;
  ++frames;
  record();
  return done;
}
