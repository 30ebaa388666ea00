// The installer's desktop picture at two screen sizes: each stage of one frame (the engine's
// snapshot, the LED-dot filter, the halo), the HEIC of eight frames, and the whole size: eight
// frames and their picture. The drawing runs on llvmpipe here; "ms" is wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "installer/wallpaper/dynamic_picture.h"
#include "installer/wallpaper/filters.h"
#include "installer/wallpaper/wallpaper.h"

namespace marquo::installer {
namespace {

// Times the stages of the installer's desktop picture one at a time, then the whole of it. The
// dots, halo and encoding benchmarks take one noon() frame before their loops, so the snapshot
// stays out of their times. The snapshots go through this one engine, and the resource bundle is
// set before the shared engine is first asked for here.
SignEngine& engine() {
  static SignEngine& shared = [&]() -> SignEngine& {
    SignEngine::setDefaultBundle(Bundle(MARQUO_BUNDLE_RESOURCES));
    return SignEngine::shared();
  }();
  return shared;
}

// The process id in the folder's name keeps two runs at once from writing over each other's
// pictures.
std::filesystem::path scratch(const char* name) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("marquo-wallpaper-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder / name;
}

// The noon snapshot of a size, and the sun and moon it showed.
struct Noon {
  draw::Bitmap image;
  std::vector<SkyBody> bodies;
};
Noon noon(int width, int height) {
  auto shot = Wallpaper::sceneSnapshot(engine(), "12:30", width, height);
  // The bodies come from the shared engine's state, so they are read straight after the snapshot
  // they belong to. A snapshot without an image gives an empty bitmap here, not an error.
  return {shot.image.value_or(draw::Bitmap()), engine().bodies()};
}

void BM_Snapshot(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  for (auto _ : state) {
    auto shot = Wallpaper::sceneSnapshot(engine(), "12:30", width, height);
    if (!shot.image) state.SkipWithError("no GPU");
    benchmark::DoNotOptimize(shot);
  }
}

void BM_Dots(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const Noon frame = noon(width, height);
  for (auto _ : state) {
    auto out = Wallpaper::dots(frame.image, Wallpaper::pitch(height));
    benchmark::DoNotOptimize(out);
  }
}

void BM_Glow(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const Noon frame = noon(width, height);
  // Shows how many bodies the halo was given, for reading its time against.
  state.counters["bodies"] = static_cast<double>(frame.bodies.size());
  for (auto _ : state) {
    auto out = Wallpaper::glow(frame.image, frame.bodies);
    benchmark::DoNotOptimize(out);
  }
}

void BM_Encode(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const Noon frame = noon(width, height);
  // Eight copies of one frame, so that only the writing is timed and not eight snapshots.
  const std::vector<draw::Bitmap> frames(8, frame.image);
  const auto file = scratch("encode.heic");
  for (auto _ : state) {
    if (!Wallpaper::write(frames, file, 37.5)) state.SkipWithError("not written");
  }
  // Megabytes of 1,000,000 bytes: a file of 2,500,000 bytes reads 2.5.
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}

void BM_FramesAndPicture(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  // Called for its side effect: Wallpaper::frames is handed no engine, so the bundle is set and
  // the shared engine obtained before timing starts.
  engine();
  const auto file = scratch("whole.heic");
  for (auto _ : state) {
    const auto frames = Wallpaper::frames(width, height, [] {});
    if (!Wallpaper::write(frames, file, 37.5)) state.SkipWithError("not written");
  }
}

void sizes(benchmark::internal::Benchmark* bench) {
  // The order matters: range(0) is read as the width and range(1) as the height.
  bench->Args({1920, 1080})->Args({2880, 1800})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A fixed count replaces the library's own search for one, which would run the whole function
// again, set-up included, for each trial.
BENCHMARK(BM_Snapshot)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_Dots)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_Glow)->Apply(sizes)->Iterations(20);
BENCHMARK(BM_Encode)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_FramesAndPicture)->Apply(sizes)->Iterations(1);

}  // namespace
}  // namespace marquo::installer
