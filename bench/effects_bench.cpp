// Per-frame cost of the particle effects' instance programs: every instance's kind, transform
// and colour at one engine time, as the renderer reads them, on the largest canvas (area ratio
// 3, the most instances), plus the one-time build of each program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/effect_canvas.h"
#include "engine/effects/effects.h"

namespace marquo {
namespace {

using bench::cellsFor;
using bench::largest;
using bench::Record;

// Times one simulated frame of an effect's instance program per iteration, while build times
// making that program. Both look the effect up by key and size its atlas cells before entering the
// timed loop, so this setup stays out of the figures. A frame first works out what its instances
// share, then writes one record per instance into a vector sized beforehand. Time advances by 1/60
// a frame, so successive frames differ.
void frame(benchmark::State& state, const std::string& key) {
  const Def& def = Effects::defs().at(key);
  const Geo geo = largest();
  const Baked baked = cellsFor(def.kinds(geo, std::nullopt));
  const Inst inst = def.build(geo, baked, std::nullopt, std::nullopt);
  std::vector<Record> records(static_cast<std::size_t>(inst.n));
  double t = 100;
  for (auto _ : state) {
    const Pre pre = inst.pre ? inst.pre(t) : Pre{};
    // An effect without a shared step gets a null pointer here, not the empty Pre.
    const Pre* p = inst.pre ? &pre : nullptr;
    for (int i = 0; i < inst.n; ++i) {
      // A kind worked out for this time wins over the fixed table; with neither, the instance uses
      // cell 0. The result indexes baked.rects, which has one cell per kind, so it must stay below
      // the number of kinds.
      const int k = inst.kind     ? inst.kind(i, t, p)
                    : inst.kindOf ? (*inst.kindOf)[static_cast<std::size_t>(i)]
                                  : 0;
      records[static_cast<std::size_t>(i)] = {inst.xf(i, t, p), inst.col(i, t, p),
                                              baked.rects[static_cast<std::size_t>(k)]};
    }
    if (def.field) benchmark::DoNotOptimize(def.field(geo, t, std::nullopt, std::nullopt));
    benchmark::DoNotOptimize(records.data());
    t += 1.0 / 60;
  }
  // Items are instances, not frames: 600 iterations of 50 instances count as 30000.
  state.SetItemsProcessed(state.iterations() * inst.n);
  state.counters["instances"] = inst.n;
}

void build(benchmark::State& state, const std::string& key) {
  const Def& def = Effects::defs().at(key);
  const Geo geo = largest();
  const Baked baked = cellsFor(def.kinds(geo, std::nullopt));
  for (auto _ : state) benchmark::DoNotOptimize(def.build(geo, baked, std::nullopt, std::nullopt));
}

BENCHMARK_CAPTURE(frame, star, std::string("star"));
BENCHMARK_CAPTURE(frame, heart, std::string("heart"));
BENCHMARK_CAPTURE(frame, rain, std::string("rain"));
BENCHMARK_CAPTURE(frame, snow, std::string("snow"));
BENCHMARK_CAPTURE(frame, fireworks, std::string("fireworks"));
BENCHMARK_CAPTURE(frame, confetti, std::string("confetti"));
BENCHMARK_CAPTURE(frame, eq, std::string("eq"));
BENCHMARK_CAPTURE(frame, marquee, std::string("marquee"));
BENCHMARK_CAPTURE(frame, matrix, std::string("matrix"));
BENCHMARK_CAPTURE(frame, stage, std::string("stage"));
BENCHMARK_CAPTURE(frame, aurora, std::string("aurora"));
BENCHMARK_CAPTURE(build, star, std::string("star"));
BENCHMARK_CAPTURE(build, snow, std::string("snow"));

}  // namespace
}  // namespace marquo
