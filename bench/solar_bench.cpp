// The sky's per-frame solar work: the day facts the renderer resolves every frame, and the
// day-phase weights the sky and weather layer evaluate for every instance.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/effects/sky/solar.h"
#include "engine/effects/sky/solar_phases.h"
#include "engine/text/resources.h"

namespace {

void SkyDayOfAZone(benchmark::State& state) {
  // The table is read once, outside the loop.
  const auto resources = marquo::Resources::of(marquo::Bundle(MARQUO_BUNDLE_RESOURCES));
  double wallMs = 1718971200000;  // 2024-06-21 12:00 local
  for (auto _ : state) {
    benchmark::DoNotOptimize(marquo::Sky::day(wallMs, 540, "Asia/Seoul", resources->zones()));
    wallMs += 16;
  }
}
BENCHMARK(SkyDayOfAZone);

void DayPhaseWeights(benchmark::State& state) {
  const std::array<double, 4> day{21600, 64800, 43200, 0};
  double t = 60000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(marquo::Effects::skyAt(day, t));
    t += 0.5;
  }
}
BENCHMARK(DayPhaseWeights);

}  // namespace
