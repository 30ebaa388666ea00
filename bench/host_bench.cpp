// What the host costs in engine mode on a private X server with two 1920 × 1080 monitors, the
// host and a bare X11 client that wakes 60 times a second and draws nothing running side by side
// over the same seconds:
//   StillSign       a synced sign that neither moves, twinkles nor shows an effect, and whose
//                   text does not drift: drawn once, then only when its orbit or dimming steps
//   DriftingStill   the same sign with the slow drift of still text the saver shows by
//                   default: a whole board drawn again at each pixel step of the drift
//   Samples         the built-in samples (the sky clock, drawn every frame)
// Benchmark hook: StillSign runs the host with MARQUO_BENCH_NO_DRIFT=1, which turns the drift
// off in the plug-in's engine; nothing else sets it.
// Counters: host_cpu_percent and idle_client_cpu_percent (of one core, all threads, as the
// scheduler counts their run time in /proc), host_over_idle (their ratio), peak_rss_mb (the
// host's VmHWM), first_frame_s (from the host's start until both monitors show lit dots, read
// back every 20 ms).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_cpu.h"
#include "platform/json/base64.h"

// Xlib last: its macros clash with C++ names.
#include "tests/fakes/x_server.h"

namespace marquo {
namespace {

constexpr double kSettleSeconds = 3, kMeasureSeconds = 8;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

pid_t spawn(const std::vector<std::string>& argv,
            const std::vector<std::pair<std::string, std::string>>& env) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void end(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

double peakMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return -1;
}

bool lit(Display* display, int x) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, 0, 1920, 1080, AllPlanes, ZPixmap);
  if (!image) return false;
  int count = 0;
  for (int row = 0; row < 1080 && count < 200; row += 2)
    for (int column = 0; column < 1920 && count < 200; column += 2)
      if ((XGetPixel(image, column, row) & 0xff) > 160 || ((XGetPixel(image, column, row) >> 8) & 0xff) > 160)
        ++count;
  XDestroyImage(image);
  return count >= 200;
}

std::string base64(const std::string& text) {
  return json::encodeBase64(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A link state as the link keeps it among the defaults: paired, with one synced sign that
// neither moves, twinkles nor shows an effect, chosen to play. Drawn once, then again only when
// its orbit or night dimming steps.
void writeStillSign(const std::filesystem::path& home) {
  const std::string block = R"({"id":"b1","segments":[{"on":true,"text":"OPEN","color":"#FFD60A"}],)"
                            R"("font":"outfit","size":0.3,"twinkle":"off","motion":"none","effect":"none"})";
  const std::string play = R"({"kind":"block","id":"b1"})";
  const std::string state = R"({"linked":true,"rev":1,"codeUntil":0,"docs":{"b1":{"kind":"block","body":")" +
                            base64(block) + R"("}},"play":")" + base64(play) + R"("})";
  std::filesystem::create_directories(home / ".config" / "marquo");
  std::ofstream(home / ".config" / "marquo" / "studio.pellwick.marquo.saver.json")
      << R"({"state": {"$data": ")" << base64(state) << R"("}})";
}

enum class Sign { Still, Drifting, Samples };

void run(benchmark::State& state, Sign sign) {
  setenv("LP_NUM_THREADS", "4", 0);
  fakes::XServer server(170, "3840x1080x24");
  if (!server.display) return state.SkipWithError("Xvfb did not start");
  const std::vector<std::pair<std::string, std::string>> display = {{"DISPLAY", server.name}};
  const pid_t xrandr1 = spawn({"xrandr", "--setmonitor", "left", "1920/508x1080/286+0+0", "screen"}, display);
  waitpid(xrandr1, nullptr, 0);
  const pid_t xrandr2 =
      spawn({"xrandr", "--setmonitor", "right", "1920/508x1080/286+1920+0", "none"}, display);
  waitpid(xrandr2, nullptr, 0);

  char pattern[] = "/tmp/marquo-host-bench-XXXXXX";
  if (!mkdtemp(pattern)) return state.SkipWithError("no temporary folder");
  const std::filesystem::path folder = pattern;
  std::filesystem::create_directories(folder / "runtime");
  chmod((folder / "runtime").c_str(), 0700);
  if (sign != Sign::Samples) writeStillSign(folder);
  std::vector<std::pair<std::string, std::string>> environment = {
      {"DISPLAY", server.name},
      {"HOME", folder.string()},
      {"XDG_CONFIG_HOME", (folder / ".config").string()},
      {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
      {"QT_QPA_PLATFORM", "xcb"}};
  if (sign == Sign::Still) environment.emplace_back("MARQUO_BENCH_NO_DRIFT", "1");
  for (auto _ : state) {
    const double started = steadySeconds();
    const pid_t host = spawn({MARQUO_HOST, "--engine"}, environment);
    double firstFrame = -1;
    while (steadySeconds() - started < 60) {
      if (lit(server.display, 0) && lit(server.display, 1920)) {
        firstFrame = steadySeconds() - started;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const pid_t idle = spawn({MARQUO_IDLE_CLIENT}, display);
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const double host0 = bench::runSeconds(host), idle0 = bench::runSeconds(idle), t0 = steadySeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
    const double hostCpu = bench::runSeconds(host) - host0, idleCpu = bench::runSeconds(idle) - idle0,
                 seconds = steadySeconds() - t0;
    state.counters["first_frame_s"] = firstFrame;
    state.counters["host_cpu_percent"] = 100 * hostCpu / seconds;
    state.counters["idle_client_cpu_percent"] = 100 * idleCpu / seconds;
    state.counters["host_over_idle"] = idleCpu > 0 ? hostCpu / idleCpu : -1;
    state.counters["peak_rss_mb"] = peakMegabytes(host);
    end(idle);
    end(host);
    if (firstFrame < 0) state.SkipWithError("the host showed no lit sign on both monitors");
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

void StillSign(benchmark::State& state) {
  run(state, Sign::Still);
}
void DriftingStill(benchmark::State& state) {
  run(state, Sign::Drifting);
}
void Samples(benchmark::State& state) {
  run(state, Sign::Samples);
}
BENCHMARK(StillSign)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(DriftingStill)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Samples)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace marquo
