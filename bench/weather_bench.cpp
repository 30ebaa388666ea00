// Per-frame cost of the sky with its weather layer: every instance's kind, transform and
// colour plus the gradient block, as the renderer reads them each frame, with the text's
// keep-out boxes in place. By weather (clear, rain, snow, and a storm: rain during its
// lightning flashes, a new bolt built on each) at area ratio 1 and 3. The counter "allocs"
// is the number of heap allocations per frame, which must stay 0.
// The allocation counter replaces operator new but keeps the library's delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/effect_canvas.h"
#include "engine/effects/effects.h"
#include "engine/effects/weather/flash.h"

namespace marquo {
namespace {

using bench::allocations;
using bench::cellsFor;
using bench::Record;

enum Sky : int { CLEAR = 0, RAIN = 1, SNOW = 2, STORM = 3 };

Geo canvasFor(int aspect) {
  Geo geo = aspect == 3 ? bench::largest() : Geo{};
  if (aspect != 3) {
    geo.w = 609;
    geo.h = 500;
    geo.ar = 1;
  }
  geo.grid = {12, 10.392304845413264};
  return geo;
}

// range(0): the weather; range(1): the area ratio.
void weatherFrame(benchmark::State& state) {
  const auto sky = static_cast<Sky>(state.range(0));
  const Def& def = Effects::sky();
  Geo geo = canvasFor(static_cast<int>(state.range(1)));
  const WeatherKind kind = sky == CLEAR  ? WeatherKind::clear
                           : sky == SNOW ? WeatherKind::snow
                                         : WeatherKind::rain;
  geo.wx = WeatherPlan(kind, std::nullopt, -1000000);
  // An hour after sunset, with a bright moon up: stars, moonlit clouds and dusk light at once.
  const Wall wall{.wall0 = 68400.0 * 1000, .run = 1};
  const SkyDay day{.rise = 21600, .set = 64800, .noon = 43200, .polar = 0, .moon = 0.8, .right = true};
  const Effects::KeepOutBox text{{0.15, 0.35, 0.85, 0.6}, 1};
  Effects::TextRoom room;
  room.keepOut = Effects::KeepOut{.was = {text}, .now = {text}, .mix = 1};
  geo.room = &room;
  const Baked baked = cellsFor(def.kinds(geo, day));
  const Inst inst = def.build(geo, baked, wall, day);
  std::vector<Record> records(static_cast<std::size_t>(inst.n));
  double t = 100;
  double slot = 3;
  const long before = allocations();
  for (auto _ : state) {
    if (sky == STORM) {
      // Stay inside the flashes: the first 0.27 s of each, then on to the next slot's.
      t += 1.0 / 60;
      if (t > Weather::flash(slot) + 0.27 || t < Weather::flash(slot)) t = Weather::flash(++slot);
    } else {
      t += 1.0 / 60;
    }
    for (int i = 0; i < inst.n; ++i) {
      const auto k = static_cast<std::size_t>((*inst.kindOf)[static_cast<std::size_t>(i)]);
      records[static_cast<std::size_t>(i)] = {inst.xf(i, t, nullptr), inst.col(i, t, nullptr),
                                              baked.rects[k]};
    }
    benchmark::DoNotOptimize(def.field(geo, t, wall, day));
    benchmark::DoNotOptimize(records.data());
  }
  const long allocated = allocations() - before;
  state.counters["allocs"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * inst.n);
  state.counters["instances"] = inst.n;
}

BENCHMARK(weatherFrame)
    ->ArgNames({"sky", "ar"})
    ->ArgsProduct({{CLEAR, RAIN, SNOW, STORM}, {1, 3}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace marquo
