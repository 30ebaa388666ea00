#pragma once
// A private X server (Xvfb) for one test, on a display number derived from the process id and a
// base that each test program picks apart from the others. Include after every other header:
// Xlib's macros clash with C++ names.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace marquo::fakes {

class XServer {
 public:
  // `screen` is Xvfb's screen geometry, e.g. "64x64x24".
  explicit XServer(int base, const char* screen = "64x64x24") {
    name = ":" + std::to_string(base + getpid() % 200);
    pid = fork();
    if (pid == 0) {
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    // Wait, boundedly, for the server to accept connections.
    for (int i = 0; i < 200 && !display; ++i) {
      display = XOpenDisplay(name.c_str());
      if (!display) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~XServer() {
    if (display) XCloseDisplay(display);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  std::string name;
  pid_t pid = -1;
  Display* display = nullptr;
};

}  // namespace marquo::fakes
