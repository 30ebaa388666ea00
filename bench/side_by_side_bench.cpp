// The animated default sign (text in the rain) beside a reference GL screen hack, both drawing a
// 1920 × 1080 window on one private X server in one run. Each runs for a fixed time after a
// warm-up; its CPU (all its threads, from /proc) plus the X server's CPU over that time is
// divided by the frames it presented. The reference program's frames are counted by a small
// library preloaded into it that counts its eglSwapBuffers calls; the engine's frames are the
// view's drawn frames. Counters: cpu_ms per frame of each, server_ms the X server's share of it,
// and ours against the reference.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/process_cpu.h"
#include "engine/content/samples.h"
#include "engine/core/sign_engine.h"
#include "platform/view/window_view.h"

// Xlib last: its macros clash with C++ names.
#include "tests/fakes/x_server.h"

namespace marquo {
namespace {

using bench::cpuSeconds;

constexpr const char* kReference = "/usr/libexec/xscreensaver/glmatrix";
constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kWarmUpSeconds = 1.5, kRunSeconds = 6;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using fakes::XServer;

struct Run {
  double cpuSeconds = 0;     // the program and the X server
  double serverSeconds = 0;  // the X server's share
  double frames = 0;
  double msPerFrame() const { return frames > 0 ? 1000 * cpuSeconds / frames : 0; }
  double serverMsPerFrame() const { return frames > 0 ? 1000 * serverSeconds / frames : 0; }
};

long framesIn(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return 0;
  long frames = 0;
  if (std::fscanf(file, "%ld", &frames) != 1) frames = 0;
  std::fclose(file);
  return frames;
}

// The reference hack drawing `window` as fast as it can.
Run reference(const XServer& server, Window window) {
  const std::string counts = (std::filesystem::temp_directory_path() /
                              ("marquo-swaps-" + std::to_string(getpid()))).string();
  std::filesystem::remove(counts);
  const std::string id = std::to_string(window);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", server.name.c_str(), 1);
    setenv("LD_PRELOAD", MARQUO_SWAP_COUNTER, 1);
    setenv("MARQUO_SWAP_COUNT_FILE", counts.c_str(), 1);
    execl(kReference, kReference, "-window-id", id.c_str(), "-delay", "0", nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
  const long frames0 = framesIn(counts);
  const double server0 = cpuSeconds(server.pid), cpu0 = cpuSeconds(pid) + server0;
  std::this_thread::sleep_for(std::chrono::duration<double>(kRunSeconds));
  const long frames1 = framesIn(counts);
  const double server1 = cpuSeconds(server.pid), cpu1 = cpuSeconds(pid) + server1;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove(counts);
  return Run{cpu1 - cpu0, server1 - server0, static_cast<double>(frames1 - frames0)};
}

// The engine drawing the sample rain sign into `window` through a window view, frame after frame.
Run ours(const XServer& server, Window window) {
  gpu::Device::useX11Display(server.name);
  auto engine = std::make_unique<SignEngine>();
  gpu::Device::useX11Display(std::nullopt);
  if (!engine->gpu()) return {};
  SignOptions options = engine->options();
  options.battery = false;
  engine->setOptions(options);
  const Library library = Samples::library("en", 1.79e12);
  std::string rain;
  for (const Block& block : library.blocks)
    if (block.effect == "rain" && rain.empty()) rain = block.id;
  engine->setContent(SignContent{library, Source::block(rain), std::nullopt});
  auto view = view::WindowView::make(engine->device(), window, 1);
  if (!view) return {};
  engine->attach(view);
  engine->start();
  const pid_t self = getpid();
  for (const double end = steadySeconds() + kWarmUpSeconds; steadySeconds() < end;) view->frame();
  const double server0 = cpuSeconds(server.pid), cpu0 = cpuSeconds(self) + server0;
  double frames = 0;
  for (const double end = steadySeconds() + kRunSeconds; steadySeconds() < end; ++frames) view->frame();
  const double server1 = cpuSeconds(server.pid), cpu1 = cpuSeconds(self) + server1;
  engine->detach(*view);
  return Run{cpu1 - cpu0, server1 - server0, frames};
}

void BM_RainBesideReference1920x1080(benchmark::State& state) {
  // The machines these figures are compared on run llvmpipe with four threads.
  setenv("LP_NUM_THREADS", "4", 0);
  if (access(kReference, X_OK) != 0) return state.SkipWithError("the reference GL hack is not installed");
  const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
  XServer server(90, screen.c_str());
  if (!server.display) return state.SkipWithError("Xvfb did not start");
  Run theirs, mine;
  for (auto _ : state) {
    theirs = reference(server, server.window(kWidth, kHeight));
    mine = ours(server, server.window(kWidth, kHeight));
  }
  if (theirs.frames <= 0) return state.SkipWithError("the reference drew no frames");
  if (mine.frames <= 0) return state.SkipWithError("the engine drew no frames");
  state.counters["reference_cpu_ms"] = theirs.msPerFrame();
  state.counters["reference_server_ms"] = theirs.serverMsPerFrame();
  state.counters["ours_server_ms"] = mine.serverMsPerFrame();
  state.counters["reference_fps"] = theirs.frames / kRunSeconds;
  state.counters["ours_cpu_ms"] = mine.msPerFrame();
  state.counters["ours_fps"] = mine.frames / kRunSeconds;
  state.counters["ours_per_reference"] = mine.msPerFrame() / theirs.msPerFrame();
}
BENCHMARK(BM_RainBesideReference1920x1080)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace marquo

BENCHMARK_MAIN();
