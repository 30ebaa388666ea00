// One frame of the LED board at 1920 × 1080 on the real GL device: a still text sign, a clock,
// signs over effects and the default sign (the sample library's sign in the rain, its two lines
// sliding, as the engine starts on it). The time of a frame is the whole of it, from encoding to
// the finished picture: on a software GL device the passes run on the CPU, so that is where a
// frame's cost lies. The counters give each pass's share, from one timed frame with a pass log.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "engine/content/samples.h"
#include "engine/core/renderer.h"

namespace marquo {
namespace {

std::shared_ptr<Shared> shared() {
  static auto made =
      Shared::make(gpu::Device::systemDefault(), Resources::of(Bundle(MARQUO_BUNDLE_RESOURCES)));
  return made;
}

Block signBlock(const std::string& effect, bool clock) {
  Block block;
  block.segments = {Segment("Hello", "#FFD60A"), Segment("!", "#2AA8FF")};
  block.motion = TextMotion::None;
  block.twinkle = Twinkle::Off;
  block.effect = WireEnum<EffectKey>::read(effect);
  if (clock) {
    block.segments.clear();
    block.clock.on = true;
    block.clock.show = "both";
  }
  return block;
}

// The sample library's first sign over `effect`, as the engine shows it.
Block sampleBlock(const std::string& effect) {
  const auto key = WireEnum<EffectKey>::read(effect);
  for (const Block& block : Samples::library("en", 1.79e12).blocks)
    if (block.effect == key) return block;
  return signBlock(effect, false);
}

// Which sign a case draws.
enum class Sign { own, sample };

// How large the effect's canvas is: as the view gives it, or the largest (area ratio 3).
enum class Canvas { usual, largest };

FrameState frameAt(const Block& block, double t, Canvas canvas) {
  FrameState st;
  st.block = block;
  Look look;
  look.block = block;
  look.W = 1920;
  look.H = 1080;
  if (block.effect == EffectKey::Sky) {
    look.weather = WeatherPlan(WeatherKind::partly, std::nullopt, -1000000);
    look.temp = TempReading(21);
  }
  if (canvas == Canvas::largest) {
    // The desk's effect scale: the sky's largest canvas (area ratio 3), with snow falling.
    look.fxScale = 0.6;
    look.planeScale = 2.2;
    look.weather = WeatherPlan(WeatherKind::snow, std::nullopt, -1000000);
    look.temp = TempReading(-3);
  }
  st.look = look;
  st.t = t;
  st.now = 1.7e12 + 1000 * t;
  st.textDrift = false;
  return st;
}

void drawFrame(Renderer& renderer, const FrameState& st, const std::shared_ptr<gpu::Texture>& target) {
  auto cb = renderer.shared()->queue->commandBuffer();
  renderer.encode(st, target, *cb);
  if (renderer.passLog() && !renderer.passLog()->empty()) {
    renderer.passLog()->back().cb->waitUntilCompleted();
  } else {
    cb->commit();
    cb->waitUntilCompleted();
  }
}

// Frames 1/60 s apart; the still sign's frame is the same every time (its text pass is skipped,
// as on screen when its signature changes). Every frame is drawn with a pass log, whose GPU
// times give each pass's share in percent (pass_%) and milliseconds (pass_ms) per frame. The
// many small sprites of the sky's largest canvas hardly show in their pass's GPU time; the frame's
// CPU time holds them.
void frame(benchmark::State& state, const std::string& effect, bool clock, Canvas canvas = Canvas::usual,
           Sign sign = Sign::own) {
  auto resources = shared();
  if (!resources) return state.SkipWithError("no GPU");
  Renderer renderer(resources, 1920, 1080, 1);
  auto target = resources->device->makeTexture(1920, 1080, gpu::PixelFormat::BGRA8);
  const Block block = sign == Sign::sample ? sampleBlock(effect) : signBlock(effect, clock);
  const bool still = effect == "none" && !clock;
  double t = 30;
  drawFrame(renderer, frameAt(block, t, canvas), target);  // lays out, rasterises and bakes once
  std::map<std::string, double> ms;
  double total = 0, encode = 0;
  for (auto _ : state) {
    if (!still) t += 1.0 / 60;
    renderer.startPassLog();
    drawFrame(renderer, frameAt(block, t, canvas), target);
    for (const auto& pass : *renderer.passLog()) {
      pass.cb->waitUntilCompleted();
      const double spent = (pass.cb->gpuEndTime() - pass.cb->gpuStartTime()) * 1e3;
      ms[pass.label] += spent;
      total += spent;
    }
    encode += renderer.cpuMs();
  }
  renderer.takePassLog();
  const auto frames = static_cast<double>(state.iterations());
  for (const auto& [label, spent] : ms) {
    state.counters[label + "_%"] = total > 0 ? 100 * spent / total : 0;
    state.counters[label + "_ms"] = spent / frames;
  }
  state.counters["encode_ms"] = encode / frames;
}

BENCHMARK_CAPTURE(frame, still_text, std::string("none"), false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, clock, std::string("none"), true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, rain, std::string("rain"), false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, rain_sample, std::string("rain"), false, Canvas::usual, Sign::sample)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, fireworks, std::string("fireworks"), false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, sky, std::string("sky"), false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, sky_snow_largest, std::string("sky"), false, Canvas::largest)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
}  // namespace marquo
