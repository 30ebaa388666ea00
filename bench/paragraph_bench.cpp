// Shaping cost of the texts a layout makes whenever a sign or a clock value changes.
#include <benchmark/benchmark.h>

#include "engine/text/paragraph.h"

namespace {

using marquo::Paragraph::Run;

// Times making one paragraph from ready runs and a pen, both built before the loop so that only
// Paragraph::make is measured. The resources load once, on first use, and are shared by both
// benchmarks.
const marquo::Resources& resources() {
  static const auto held = marquo::Resources::of(marquo::Bundle(MARQUO_BUNDLE_RESOURCES));
  return *held;
}

void clockDigits(benchmark::State& state) {
  marquo::Pen pen = marquo::Pen::digit("dseg7c", marquo::Pen::Weight::Bold, "jost", "en");
  std::vector<Run> runs{{"12:41", "#FFFFFF"}};
  for (auto _ : state)
    benchmark::DoNotOptimize(marquo::Paragraph::make(resources(), runs, pen, 120, marquo::Setting::InCell));
}
BENCHMARK(clockDigits);

void mixedPhrase(benchmark::State& state) {
  marquo::Pen pen = marquo::Pen::text("sign");
  // The escapes are Hangul and Han characters, so this single run mixes them with Latin letters
  // and digits.
  std::vector<Run> runs{{"Open \uc624\ub298\ub3c4 11 \u55b6\u696d\u4e2d", "#FFD60A"}};
  for (auto _ : state)
    benchmark::DoNotOptimize(marquo::Paragraph::make(resources(), runs, pen, 96, marquo::Setting::Running));
}
BENCHMARK(mixedPhrase);

}  // namespace
