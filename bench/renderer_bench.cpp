// The renderer's text tiles and glow blur on the real GL device.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/core/renderer.h"
#include "engine/core/renderer_probe.h"

namespace marquo {
namespace {

// Times the renderer's glow blur and its text tiles, both reached through probeOf(renderer). The
// benchmarks share one device with its resources, made on the first call here and kept for the
// process, and each one skips with an error when that result is null. Each builds its own Renderer
// before its timed loop.
std::shared_ptr<Shared> shared() {
  static auto made =
      Shared::make(gpu::Device::systemDefault(), Resources::of(Bundle(MARQUO_BUNDLE_RESOURCES)));
  return made;
}

// One glow blur of a 1920 × 1080 view (its half-size targets), compute or two-pass by sigma.
void BM_GlowBlur1920x1080(benchmark::State& state) {
  auto resources = shared();
  if (!resources) return state.SkipWithError("no GPU");
  Renderer renderer(resources, 1920, 1080, 1);
  // Benchmark arguments are whole numbers, so they carry twice the sigma: 6 gives 3 and 12 gives
  // 6.
  const auto sigma = static_cast<float>(state.range(0)) / 2;
  probeOf(renderer).glow().setBloom(GlowPasses::Bloom{sigma, GlowPasses::gaussTaps(sigma)});
  // The targets are made on a command buffer of their own, committed before the loop, so that the
  // loop encodes only the blur.
  auto first = resources->queue->commandBuffer();
  const std::shared_ptr<gpu::Texture> glow =
      probeOf(renderer).changeTargets().textGlowMade(*resources->device, *first);
  probeOf(renderer).changeTargets().halfLayersMade(*resources->device, *first, false);
  first->commit();
  if (!glow || !probeOf(renderer).targets().textHalf) return state.SkipWithError("no glow target");
  for (auto _ : state) {
    auto cb = resources->queue->commandBuffer();
    probeOf(renderer).glow().blur(*cb, probeOf(renderer).targets().textHalf, glow);
    cb->commit();
    // The GPU times below are read only after this wait. The counter is overwritten each time
    // round, so it reports the last blur.
    cb->waitUntilCompleted();
    state.counters["gpu_ms"] = (cb->gpuEndTime() - cb->gpuStartTime()) * 1e3;
  }
  state.SetLabel(probeOf(renderer).glow().bloom()->kernel.w.size() > 13 ? "two passes" : "compute");
}
BENCHMARK(BM_GlowBlur1920x1080)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

TextSprite lineSprite(std::string key) {
  TextSprite sprite;
  sprite.key = std::move(key);
  sprite.box = {0, 0, 900, 120};
  sprite.draw = [](draw::Canvas& canvas) {
    draw::Path path;
    // Twelve bars 50 wide, 75 apart: the last spans 825 to 875, inside the 900 wide box.
    for (int i = 0; i < 12; ++i) path.addRect({i * 75.0, 10, 50, 100});
    canvas.fill(path, draw::Color{1, 0.8, 0.2, 1});
  };
  return sprite;
}

// A new sprite each time: drawn, uploaded and blurred (a 900 × 120 point line at scale 2).
void BM_TextTileMiss(benchmark::State& state) {
  auto resources = shared();
  if (!resources) return state.SkipWithError("no GPU");
  Renderer renderer(resources, 1920, 1080, 2);
  // Numbers the keys "t|0", "t|1" and so on, so that no key repeats within a run.
  int n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        probeOf(renderer).tiles().tilesFor(lineSprite("t|" + std::to_string(n++)), 6, 10));
}
BENCHMARK(BM_TextTileMiss)->Unit(benchmark::kMillisecond);

// The same sprite again: a cache hit.
void BM_TextTileHit(benchmark::State& state) {
  auto resources = shared();
  if (!resources) return state.SkipWithError("no GPU");
  Renderer renderer(resources, 1920, 1080, 2);
  auto sprite = lineSprite("t|same");
  // Makes the tiles before timing starts, so that the first timed call already finds them.
  probeOf(renderer).tiles().tilesFor(sprite, 6, 10);
  for (auto _ : state) benchmark::DoNotOptimize(probeOf(renderer).tiles().tilesFor(sprite, 6, 10));
}
BENCHMARK(BM_TextTileHit);

}  // namespace
}  // namespace marquo
