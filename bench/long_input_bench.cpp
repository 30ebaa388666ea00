// The cost of input at the edges of what the engine meets: the first frame of one sliding text
// of many letters at 320 × 180 (laid out, its visible tiles drawn and blurred, the frame drawn),
// and the first frames of sample signs at 8192 × 8192 points, each read back. The counter
// "peak_MB" is the process's peak resident memory after the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "engine/content/samples.h"
#include "engine/core/sign_engine.h"

namespace marquo {
namespace {

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

std::unique_ptr<SignEngine> makeEngine() {
  auto engine = std::make_unique<SignEngine>([] { return 0.0; }, [] { return 1.79e12; });
  SignOptions options = engine->options();
  options.timeZone = "UTC";
  options.battery = false;
  options.textDrift = false;
  options.fixedNow = 1.79e12;
  engine->setOptions(options);
  return engine;
}

// range(0) letters of one colour in one segment, sliding, without an effect.
void BM_LongTextFirstFrame(benchmark::State& state) {
  auto engine = makeEngine();
  if (!engine->gpu()) return state.SkipWithError("no GPU");
  const auto letters = static_cast<std::size_t>(state.range(0));
  std::string text;
  while (text.size() < letters) text += "Marquo glows ";
  text.resize(letters);
  Block block;
  block.segments = {Segment(text, "#FFD60A")};
  block.motion = TextMotion::Slide;
  block.effect = EffectKey::None;
  double t = 30;
  for (auto _ : state) {
    // A new id each round: a new sign, laid out and drawn from nothing.
    block.id = "long-" + std::to_string(t);
    engine->setContent(SignContent::block(block));
    engine->restart();
    benchmark::DoNotOptimize(engine->snapshot(320, 180, 1, t += 1, SignEngine::Readback::Image));
  }
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_LongTextFirstFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first frame of sample sign range(0) at 8192 × 8192, read back as the snapshot tool does.
void BM_SampleFirstFrame8192(benchmark::State& state) {
  static auto engine = makeEngine();
  if (!engine->gpu()) return state.SkipWithError("no GPU");
  const Library library = Samples::library("en", 1.79e12);
  const Block& block = library.blocks.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    engine->setContent(SignContent{library, Source::block(block.id), std::nullopt});
    engine->restart();
    benchmark::DoNotOptimize(engine->snapshot(8192, 8192, 1, 30, SignEngine::Readback::Image));
    engine->dropOffscreen();
  }
  state.counters["peak_MB"] = peakMegabytes();
  state.SetLabel(std::string(block.effect.text()));
}
BENCHMARK(BM_SampleFirstFrame8192)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marquo
