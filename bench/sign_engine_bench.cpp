// The engine's per-frame work: resolving a frame's state, a skipped still frame, whole frames of
// the sample signs at 1920 × 1080 (process CPU, every llvmpipe thread included), the time to
// the first frame, and the peak memory while drawing (a few frames, and minutes of frames).
// The counter "allocs" is the number of heap allocations per frame on the engine's thread.
// The allocation counter replaces operator new but keeps the library's delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/content/samples.h"
#include "engine/core/sign_engine.h"
#include "platform/view/frame_loop.h"
#include "platform/view/offscreen_view.h"

namespace marquo {
namespace {

struct Clocks {
  double media = 0;
};

std::unique_ptr<SignEngine> makeEngine(const std::shared_ptr<Clocks>& clocks) {
  auto engine = std::make_unique<SignEngine>([clocks] { return clocks->media; }, [] { return 1.79e12; });
  SignOptions options = engine->options();
  options.timeZone = "UTC";
  options.battery = false;
  options.fixedNow = 1.79e12;
  engine->setOptions(options);
  return engine;
}

using bench::allocations;

// A block that stands still: no motion, the given effect, a clock when asked.
Block stillBlock(const std::string& effect, bool clock) {
  Block block;
  block.id = "still";
  block.segments = {Segment("OPEN", "#FFD60A")};
  block.motion = TextMotion::None;
  block.effect = WireEnum<EffectKey>::read(effect);
  block.clock.on = clock;
  return block;
}

void countAllocations(benchmark::State& state, long before) {
  state.counters["allocs"] =
      static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

// A still text sign's state, a new moment every frame.
void BM_FrameStateStillSign(benchmark::State& state) {
  auto clocks = std::make_shared<Clocks>();
  auto engine = makeEngine(clocks);
  Block block;
  block.id = "still";
  block.segments = {Segment("OPEN", "#FFD60A")};
  block.motion = TextMotion::None;
  block.effect = EffectKey::None;
  engine->setContent(SignContent::block(block));
  double t = 0;
  const long before = allocations();
  for (auto _ : state) {
    t += 1.0 / 60;
    benchmark::DoNotOptimize(engine->state(t, 1920, 1080, 1));
  }
  countAllocations(state, before);
}
BENCHMARK(BM_FrameStateStillSign)->Unit(benchmark::kMicrosecond);

// A 1920x1080 offscreen view attached to a started engine whose source names no block, so
// the board is off and every frame after the first is skipped.
std::shared_ptr<view::OffscreenView> emptyBoard(SignEngine& engine) {
  SignContent off;
  off.source = Source::block("nothing");
  engine.setContent(off);
  auto view = std::make_shared<view::OffscreenView>(1920, 1080, 1);
  engine.attach(view);
  engine.start();
  return view;
}

// A frame whose redraw key is unchanged: the state, the key and nothing else.
void BM_SkippedFrame(benchmark::State& state) {
  auto clocks = std::make_shared<Clocks>();
  auto engine = makeEngine(clocks);
  if (!engine->gpu()) return state.SkipWithError("no GPU");
  auto view = emptyBoard(*engine);
  view->frame();
  for (auto _ : state) {
    clocks->media += 1.0 / 60;
    view->frame();
  }
  if (view->presented() != 1) state.SkipWithError("a skipped frame was drawn");
}
BENCHMARK(BM_SkippedFrame)->Unit(benchmark::kMicrosecond);

// A still text sign in a view: its first frame is drawn, every later one skipped.
void BM_SkippedStillFrame(benchmark::State& state) {
  auto clocks = std::make_shared<Clocks>();
  auto engine = makeEngine(clocks);
  if (!engine->gpu()) return state.SkipWithError("no GPU");
  SignOptions options = engine->options();
  options.textDrift = false;
  engine->setOptions(options);
  engine->setContent(SignContent::block(stillBlock("none", false)));
  auto view = std::make_shared<view::OffscreenView>(1280, 720, 1);
  engine->attach(view);
  engine->start();
  // The first frames are drawn while the text's tiles are made.
  for (int i = 0; i < 60; ++i) {
    clocks->media += 1.0 / 60;
    view->frame();
  }
  const auto drawn = view->presented();
  const long before = allocations();
  for (auto _ : state) {
    clocks->media += 1.0 / 60;
    view->frame();
  }
  countAllocations(state, before);
  if (view->presented() != drawn) state.SkipWithError("a skipped frame was drawn");
}
// 10000 frames stay within the first five minutes, before the slow drift's first step.
BENCHMARK(BM_SkippedStillFrame)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// Frames drawn one after another at 1280 × 720, each at a new moment: range(0) 0 a still
// text, 1 a clock, 2 text in the rain.
void BM_DrawnFrame(benchmark::State& state) {
  auto clocks = std::make_shared<Clocks>();
  auto engine = makeEngine(clocks);
  if (!engine->gpu()) return state.SkipWithError("no GPU");
  const auto which = state.range(0);
  engine->setContent(SignContent::block(stillBlock(which == 2 ? "rain" : "none", which == 1)));
  double t = 10;
  // The first frames build the caches and bake the atlas.
  for (int i = 0; i < 3; ++i) engine->snapshot(1280, 720, 1, t += 1.0 / 60, SignEngine::Readback::None);
  const long before = allocations();
  for (auto _ : state) engine->snapshot(1280, 720, 1, t += 1.0 / 60, SignEngine::Readback::None);
  countAllocations(state, before);
  state.SetLabel(which == 0 ? "still" : which == 1 ? "clock" : "rain");
}
BENCHMARK(BM_DrawnFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A view driven at 60 frames a second for two seconds while its frames are skipped: the
// process CPU per second of showing, against a process that only wakes once a second (~0).
void BM_SkippedFramesAt60PerSecond(benchmark::State& state) {
  auto clocks = std::make_shared<Clocks>();
  auto engine = std::make_unique<SignEngine>();
  if (!engine->gpu()) return state.SkipWithError("no GPU");
  auto view = emptyBoard(*engine);
  view->frame();  // the one drawn frame, finished outside the measurement
  if (auto drawn = view->lastPresented()) benchmark::DoNotOptimize(drawn->readBytes());
  view::FrameLoop loop;
  loop.add(view);
  for (auto _ : state) loop.run(2);
  state.counters["frames_drawn"] = view->presented();
}
BENCHMARK(BM_SkippedFramesAt60PerSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One whole frame of each sample sign at 1920 × 1080, waiting for the GPU.
void BM_SampleFrame1920x1080(benchmark::State& state) {
  auto clocks = std::make_shared<Clocks>();
  static auto engine = makeEngine(clocks);
  if (!engine->gpu()) return state.SkipWithError("no GPU");
  const Library library = Samples::library("en", 1.79e12);
  const auto index = static_cast<std::size_t>(state.range(0));
  const Block& block = library.blocks.at(index);
  engine->setContent(SignContent{library, Source::block(block.id), std::nullopt});
  engine->restart();
  double t = 30, gpuMs = 0, cpuMs = 0;
  // The first frame lays the sign out, rasterises its text, bakes its effect (a still that is
  // read bakes at once) and has the driver compile the shaders it uses: that is the time to the
  // first frame, not a frame's.
  engine->snapshot(1920, 1080, 1, t, SignEngine::Readback::Image);
  for (auto _ : state) {
    t += 1.0 / 60;
    const auto shot = engine->snapshot(1920, 1080, 1, t, SignEngine::Readback::None);
    gpuMs += shot.gpuMs;
    cpuMs += shot.cpuMs;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["encode_cpu_ms"] = cpuMs / n;
  state.counters["gpu_ms"] = gpuMs / n;
  state.counters["peak_MB"] = peakMegabytes();
  state.SetLabel(std::string(block.effect.text()));
}
BENCHMARK(BM_SampleFrame1920x1080)
    ->DenseRange(0, 11)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The peak memory of a sample sign shown for minutes at 1920 × 1080: one frame a second for
// three minutes, so that a clock's changing digits fill the text tile cache and a new minute
// replaces its time. One sample per process, as the frame case.
void BM_SampleMinutes1920x1080(benchmark::State& state) {
  auto clocks = std::make_shared<Clocks>();
  static auto engine = makeEngine(clocks);
  if (!engine->gpu()) return state.SkipWithError("no GPU");
  const Library library = Samples::library("en", 1.79e12);
  const Block& block = library.blocks.at(static_cast<std::size_t>(state.range(0)));
  engine->setContent(SignContent{library, Source::block(block.id), std::nullopt});
  engine->restart();
  for (auto _ : state)
    for (double t = 30; t < 210; t += 1) engine->snapshot(1920, 1080, 1, t, SignEngine::Readback::None);
  state.counters["peak_MB"] = peakMegabytes();
  state.SetLabel(std::string(block.effect.text()));
}
BENCHMARK(BM_SampleMinutes1920x1080)->DenseRange(0, 11)->Iterations(1)->Unit(benchmark::kSecond);

// A new engine (GPU device, shaders, pipelines) up to its first 1920 × 1080 still.
// A new engine to its first 1080p frame read back; the engine is let go outside the time.
void BM_TimeToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto clocks = std::make_shared<Clocks>();
    auto engine = makeEngine(clocks);
    if (!engine->gpu()) return state.SkipWithError("no GPU");
    benchmark::DoNotOptimize(engine->snapshot(1920, 1080, 1, 0, SignEngine::Readback::Image));
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TimeToFirstFrame)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same first frame with each pass committed and timed on its own: the milliseconds of the
// engine's creation (make_ms), of the frame's encoding on the engine's thread (encode_ms, the
// text's drawing and blur included) and of each pass (as the GPU's clock counts them, which in a
// software driver includes building the pass's shader variants).
void BM_TimeToFirstFramePasses(benchmark::State& state) {
  std::map<std::string, double> ms;
  double make = 0, encode = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto engine = makeEngine(std::make_shared<Clocks>());
    if (!engine->gpu()) return state.SkipWithError("no GPU");
    make += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    engine->passTimes = true;
    encode += engine->snapshot(1920, 1080, 1, 0, SignEngine::Readback::Image).cpuMs;
    for (const auto& pass : engine->passMs()) ms[pass.label] += pass.ms;
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  const auto frames = static_cast<double>(state.iterations());
  for (const auto& [label, spent] : ms) state.counters[label + "_ms"] = spent / frames;
  state.counters["make_ms"] = make / frames;
  state.counters["encode_ms"] = encode / frames;
}
BENCHMARK(BM_TimeToFirstFramePasses)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marquo

BENCHMARK_MAIN();
