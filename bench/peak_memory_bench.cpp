// The peak memory of one 1920 × 1080 window view of each sample sign, beside that of the
// reference GL screen hack drawing the same size on the same private X server in the same run.
// Each sample is drawn by a fresh process (this program started again with the sample's index)
// for a few seconds of frames, so that one sample's caches and driver buffers never count for
// another; its peak resident set (VmHWM) is what it reports back. The reference's is read the
// same way after it has drawn for a few seconds. Counters: peak_MB of ours, reference_peak_MB,
// and ours against the reference.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/content/samples.h"
#include "engine/core/sign_engine.h"
#include "platform/view/window_view.h"

// Xlib last: its macros clash with C++ names.
#include "tests/fakes/x_server.h"

namespace marquo {
namespace {

constexpr const char* kReference = "/usr/libexec/xscreensaver/glmatrix";
constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kDrawSeconds = 3;
// The environment variable that makes this program one sample's drawing process:
// "INDEX WINDOW DISPLAY".
constexpr const char* kChild = "MARQUO_PEAK_SAMPLE";

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A process's peak resident set in MB, from /proc; 0 when unreadable.
double peakMegabytesOf(pid_t pid) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!file) return 0;
  char line[256];
  double kilobytes = 0;
  while (std::fgets(line, sizeof line, file))
    if (std::sscanf(line, "VmHWM: %lf", &kilobytes) == 1) break;
  std::fclose(file);
  return kilobytes / 1024;
}

// The sample's drawing process: the engine drawing the sample into the window for a few
// seconds, then its peak printed. Returns the exit status.
int drawSample(const char* spec) {
  std::size_t index = 0;
  unsigned long window = 0;
  char display[64] = {};
  if (std::sscanf(spec, "%zu %lu %63s", &index, &window, display) != 3) return 2;
  gpu::Device::useX11Display(std::string(display));
  auto engine = std::make_unique<SignEngine>();
  gpu::Device::useX11Display(std::nullopt);
  if (!engine->gpu()) return 3;
  SignOptions options = engine->options();
  options.battery = false;
  engine->setOptions(options);
  const Library library = Samples::library("en", 1.79e12);
  if (index >= library.blocks.size()) return 2;
  engine->setContent(SignContent{library, Source::block(library.blocks[index].id), std::nullopt});
  auto view = view::WindowView::make(engine->device(), window, 1);
  if (!view) return 3;
  engine->attach(view);
  engine->start();
  for (const double end = steadySeconds() + kDrawSeconds; steadySeconds() < end;) view->frame();
  engine->detach(*view);
  std::printf("%f\n", peakMegabytesOf(getpid()));
  return 0;
}

// Runs this program again as the drawing process of sample `index` into `window`: its peak in
// MB, or 0 when it failed.
double samplePeak(const fakes::XServer& server, Window window, long index) {
  int out[2];
  if (pipe(out) != 0) return 0;
  const std::string spec = std::to_string(index) + " " + std::to_string(window) + " " + server.name;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    setenv(kChild, spec.c_str(), 1);
    execl("/proc/self/exe", "peak_memory_bench", nullptr);
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char chunk[64];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return std::atof(text.c_str());
}

// The reference hack drawing a window of the server for a few seconds: its peak in MB.
double referencePeak(const fakes::XServer& server, Window window) {
  const std::string id = std::to_string(window);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", server.name.c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    execl(kReference, kReference, "-window-id", id.c_str(), "-delay", "0", nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(kDrawSeconds));
  const double peak = peakMegabytesOf(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return peak;
}

void BM_SamplePeakBesideReference1920x1080(benchmark::State& state) {
  // The machines these figures are compared on run llvmpipe with four threads.
  setenv("LP_NUM_THREADS", "4", 0);
  if (access(kReference, X_OK) != 0) return state.SkipWithError("the reference GL hack is not installed");
  const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
  fakes::XServer server(110, screen.c_str());
  if (!server.display) return state.SkipWithError("Xvfb did not start");
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    theirs = referencePeak(server, server.window(kWidth, kHeight));
    ours = samplePeak(server, server.window(kWidth, kHeight), state.range(0));
  }
  if (theirs <= 0) return state.SkipWithError("the reference did not run");
  if (ours <= 0) return state.SkipWithError("the sample's drawing process failed");
  state.counters["peak_MB"] = ours;
  state.counters["reference_peak_MB"] = theirs;
  state.counters["ours_per_reference"] = ours / theirs;
  state.SetLabel(std::string(
      Samples::library("en", 1.79e12).blocks.at(static_cast<std::size_t>(state.range(0))).effect.text()));
}
BENCHMARK(BM_SamplePeakBesideReference1920x1080)
    ->DenseRange(0, 11)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace marquo

int main(int argc, char** argv) {
  if (const char* spec = std::getenv(marquo::kChild)) return marquo::drawSample(spec);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
