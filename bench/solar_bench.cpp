// The sky's per-frame solar work: the day facts the renderer resolves every frame, and the
// day-phase weights the sky and weather layer evaluate for every instance.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/effects/sky/solar.h"
#include "engine/effects/sky/solar_phases.h"

namespace {

void SkyDayOfAZone(benchmark::State& state) {
  marquo::Sky::zones();           // loaded once, outside the loop
  double wallMs = 1718971200000;  // 2024-06-21 12:00 local
  for (auto _ : state) {
    benchmark::DoNotOptimize(marquo::Sky::day(wallMs, 540, "Asia/Seoul"));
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
