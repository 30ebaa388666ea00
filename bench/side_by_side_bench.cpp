// An animated sign beside a reference GL screen hack, both drawing a 1920 × 1080 window on one
// private X server in one run: the default sign (text in the rain), and the heaviest sample (the
// clock over the sky with snowing weather and the thermometer, at the desk's effect scale, which
// at this size gives the sky its largest canvas: area ratio 3, the most instances). The two take
// turns, a few seconds each over several rounds (the hack stopped with SIGSTOP while the engine
// draws), so that both are measured under the same load of the machine, whose speed drifts by a
// third within a minute here. Each one's CPU over its turns (all its threads, from /proc) plus the
// X server's over the same turns is divided by the frames it presented in them. The reference
// program's frames are counted by a small library preloaded into it that counts its
// eglSwapBuffers calls; the engine's frames are the view's drawn frames. Counters: cpu_ms per
// frame of each, server_ms the X server's share of it, and ours against the reference: over all
// turns, and the median of the rounds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
constexpr double kWarmUpSeconds = 1.5, kTurnSeconds = 1.5, kSettleSeconds = 0.1;
constexpr int kRounds = 10;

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

// Accumulates a program's CPU and frames over its turns, and keeps each turn's.
struct Turns {
  Run total;
  std::vector<Run> each;
  void add(double cpu, double server, double frames) {
    total.cpuSeconds += cpu;
    total.serverSeconds += server;
    total.frames += frames;
    each.push_back({cpu, server, frames});
  }
};

// The median over the rounds of ours against the reference in the turn before: two turns next
// to each other ran under much the same load, so one round the host slowed stands out of the
// ratio of the totals.
double medianRatio(const Turns& ours, const Turns& reference) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.each.size() && i < reference.each.size(); ++i)
    if (ours.each[i].msPerFrame() > 0 && reference.each[i].msPerFrame() > 0)
      ratios.push_back(ours.each[i].msPerFrame() / reference.each[i].msPerFrame());
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  const std::size_t n = ratios.size();
  return n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

// The reference hack drawing `window` as fast as it can while it has the turn, stopped between
// its turns.
class Reference {
 public:
  Reference(const XServer& server, Window window)
      : mServer(server),
        mCounts((std::filesystem::temp_directory_path() / ("marquo-swaps-" + std::to_string(getpid())))
                    .string()) {
    std::filesystem::remove(mCounts);
    const std::string id = std::to_string(window);
    mPid = fork();
    if (mPid == 0) {
      setenv("DISPLAY", server.name.c_str(), 1);
      setenv("LD_PRELOAD", MARQUO_SWAP_COUNTER, 1);
      setenv("MARQUO_SWAP_COUNT_FILE", mCounts.c_str(), 1);
      execl(kReference, kReference, "-window-id", id.c_str(), "-delay", "0", nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
    kill(mPid, SIGSTOP);
  }
  ~Reference() {
    kill(mPid, SIGCONT);
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
    std::filesystem::remove(mCounts);
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  void turn(double seconds, Turns& into) {
    const long frames0 = framesIn(mCounts);
    const double server0 = cpuSeconds(mServer.pid), cpu0 = cpuSeconds(mPid) + server0;
    kill(mPid, SIGCONT);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    kill(mPid, SIGSTOP);
    // What the server still draws for it belongs to its turn.
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const long frames1 = framesIn(mCounts);
    const double server1 = cpuSeconds(mServer.pid), cpu1 = cpuSeconds(mPid) + server1;
    into.add(cpu1 - cpu0, server1 - server0, static_cast<double>(frames1 - frames0));
  }

 private:
  const XServer& mServer;
  std::string mCounts;
  pid_t mPid = -1;
};

// Which sample the engine draws.
enum class Sample { rain, skyLargest };

// The engine drawing a sample sign into `window` through a window view, frame after frame while
// it has the turn.
class Ours {
 public:
  Ours(const XServer& server, Window window, Sample sample) : mServer(server) {
    gpu::Device::useX11Display(server.name);
    mEngine = std::make_unique<SignEngine>();
    gpu::Device::useX11Display(std::nullopt);
    if (!mEngine->gpu()) return;
    SignOptions options = mEngine->options();
    options.battery = false;
    const EffectKey effect = sample == Sample::rain ? EffectKey::Rain : EffectKey::Sky;
    if (sample == Sample::skyLargest) {
      options.fxScale = 0.6;
      options.planeScale = 2.2;
      options.weather = WeatherPlan(WeatherKind::snow, std::nullopt, -1e9);
      options.temp = TempReading(-3);
    }
    mEngine->setOptions(options);
    const Library library = Samples::library("en", 1.79e12);
    std::string shown;
    for (const Block& block : library.blocks)
      if (block.effect == effect && shown.empty()) shown = block.id;
    mEngine->setContent(SignContent{library, Source::block(shown), std::nullopt});
    mView = view::WindowView::make(mEngine->device(), window, 1);
    if (!mView) return;
    mEngine->attach(mView);
    mEngine->start();
    for (const double end = steadySeconds() + kWarmUpSeconds; steadySeconds() < end;) mView->frame();
  }
  ~Ours() {
    if (mView) mEngine->detach(*mView);
  }
  Ours(const Ours&) = delete;
  Ours& operator=(const Ours&) = delete;

  bool ready() const { return mView != nullptr; }

  void turn(double seconds, Turns& into) {
    const pid_t self = getpid();
    const double server0 = cpuSeconds(mServer.pid), cpu0 = cpuSeconds(self) + server0;
    double frames = 0;
    for (const double end = steadySeconds() + seconds; steadySeconds() < end; ++frames) mView->frame();
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const double server1 = cpuSeconds(mServer.pid), cpu1 = cpuSeconds(self) + server1;
    into.add(cpu1 - cpu0, server1 - server0, frames);
  }

 private:
  const XServer& mServer;
  std::unique_ptr<SignEngine> mEngine;
  std::shared_ptr<view::WindowView> mView;
};

// range(0): the sample (Sample).
void BM_BesideReference1920x1080(benchmark::State& state) {
  // The machines these figures are compared on run llvmpipe with four threads.
  setenv("LP_NUM_THREADS", "4", 0);
  if (access(kReference, X_OK) != 0) return state.SkipWithError("the reference GL hack is not installed");
  const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
  XServer server(90, screen.c_str());
  if (!server.display) return state.SkipWithError("Xvfb did not start");
  Turns reference, engine;
  for (auto _ : state) {
    Reference theirs(server, server.window(kWidth, kHeight));
    Ours mine(server, server.window(kWidth, kHeight), static_cast<Sample>(state.range(0)));
    if (!mine.ready()) return state.SkipWithError("the engine has no GPU or window view");
    for (int round = 0; round < kRounds; ++round) {
      theirs.turn(kTurnSeconds, reference);
      mine.turn(kTurnSeconds, engine);
    }
  }
  const Run& theirs = reference.total;
  const Run& mine = engine.total;
  if (theirs.frames <= 0) return state.SkipWithError("the reference drew no frames");
  if (mine.frames <= 0) return state.SkipWithError("the engine drew no frames");
  state.counters["reference_cpu_ms"] = theirs.msPerFrame();
  state.counters["reference_server_ms"] = theirs.serverMsPerFrame();
  state.counters["ours_server_ms"] = mine.serverMsPerFrame();
  state.counters["reference_fps"] = theirs.frames / (kRounds * kTurnSeconds);
  state.counters["ours_cpu_ms"] = mine.msPerFrame();
  state.counters["ours_fps"] = mine.frames / (kRounds * kTurnSeconds);
  state.counters["ours_per_reference"] = mine.msPerFrame() / theirs.msPerFrame();
  state.counters["ours_per_reference_median"] = medianRatio(engine, reference);
}
BENCHMARK(BM_BesideReference1920x1080)
    ->ArgName("sample")
    ->Arg(static_cast<int>(Sample::rain))
    ->Arg(static_cast<int>(Sample::skyLargest))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace marquo

BENCHMARK_MAIN();
