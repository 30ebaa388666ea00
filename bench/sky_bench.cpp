// Per-frame cost of the sky scene: every instance's kind, transform and colour plus the
// gradient block at one engine time, on the largest canvas, by day and by night, with and
// without the text's keep-out boxes (which bend the sun's and moon's paths and the cloud rows).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/effect_canvas.h"
#include "engine/effects/effects.h"

namespace marquo {
namespace {

using bench::cellsFor;
using bench::largest;
using bench::Record;

// range(0): seconds after local midnight at t = 0; range(1): 1 with two keep-out boxes.
void skyFrame(benchmark::State& state) {
  const Def& def = Effects::sky();
  Effects::TextRoom room;
  Geo geo = largest();
  geo.room = &room;
  const Wall wall{.wall0 = static_cast<double>(state.range(0)) * 1000, .run = 1};
  const SkyDay day{.rise = 21600, .set = 64800, .noon = 43200, .polar = 0, .moon = 0.8, .right = true};
  if (state.range(1) != 0) {
    const Effects::KeepOutBox text{{0.15, 0.35, 0.85, 0.6}, 1};
    const Effects::KeepOutBox clock{{0.3, 0.62, 0.7, 0.72}, 1};
    room.keepOut = Effects::KeepOut{.was = {text}, .now = {text, clock}, .mix = 0.5};
  }
  const Baked baked = cellsFor(def.kinds(geo, day));
  const Inst inst = def.build(geo, baked, wall, day);
  std::vector<Record> records(static_cast<std::size_t>(inst.n));
  double t = 100;
  for (auto _ : state) {
    for (int i = 0; i < inst.n; ++i) {
      const auto k = static_cast<std::size_t>((*inst.kindOf)[static_cast<std::size_t>(i)]);
      records[static_cast<std::size_t>(i)] = {inst.xf(i, t, nullptr), inst.col(i, t, nullptr),
                                              baked.rects[k]};
    }
    benchmark::DoNotOptimize(def.field(geo, t, wall, day));
    benchmark::DoNotOptimize(records.data());
    t += 1.0 / 60;
  }
  state.SetItemsProcessed(state.iterations() * inst.n);
  state.counters["instances"] = inst.n;
}

BENCHMARK(skyFrame)
    ->ArgNames({"tod", "boxes"})
    ->Args({43200, 0})
    ->Args({43200, 1})
    ->Args({3600, 0})
    ->Args({3600, 1});

}  // namespace
}  // namespace marquo
