#pragma once
// A private X server (Xvfb) for one test or benchmark. It takes the first display number from
// `base` + (process id mod 200) on that has no lock file and whose server comes up, so programs
// running side by side never share one. Include after every other header: Xlib's macros clash
// with C++ names.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace marquo::fakes {

// The pixel values of a window's top-left `width` × `height`, rows from the top; nothing when
// the window cannot be read.
inline std::vector<unsigned long> windowPixels(Display* display, Window window, int width, int height) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

class XServer {
 public:
  // `screen` is Xvfb's screen geometry, e.g. "64x64x24". `options` are more of Xvfb's options;
  // `wrapper` a command that runs the server, e.g. {"unshare", "-r", "-i"} for a server that
  // shares no System V memory with us.
  explicit XServer(int base, const char* screen = "64x64x24", std::vector<std::string> options = {},
                   std::vector<std::string> wrapper = {}) {
    const int first = base + getpid() % 200;
    for (int n = first; n < first + 50 && !display; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      start(":" + std::to_string(n), screen, options, wrapper);
    }
  }
  ~XServer() {
    if (display) XCloseDisplay(display);
    stop();
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // A mapped top-level window of the given size, black.
  Window window(unsigned width, unsigned height) const {
    const int screen = DefaultScreen(display);
    const Window made = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                            BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, made);
    XSync(display, False);
    return made;
  }

  // Resizes `window`, the server told before this returns.
  void resize(Window window, int width, int height) const {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
  }

  std::string name;
  pid_t pid = -1;
  Display* display = nullptr;

 private:
  void start(std::string displayName, const char* screen, const std::vector<std::string>& options,
             std::vector<std::string> command) {
    name = std::move(displayName);
    for (const char* word : {"Xvfb", name.c_str(), "-screen", "0", screen, "-nolisten", "tcp"})
      command.emplace_back(word);
    command.insert(command.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      // The server goes with the program that started it, even one that crashed, and keeps
      // none of its output open.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
    // Wait, boundedly, for the server to accept connections; a server that died (another
    // program took the number first) sends us on to the next number.
    for (int i = 0; i < 200 && !display; ++i) {
      display = XOpenDisplay(name.c_str());
      if (display) return;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    stop();
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
};

}  // namespace marquo::fakes
