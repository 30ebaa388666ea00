// Cost of laying a sign out (done when the geometry key changes) and of the per-frame work on
// a laid clock and countdown (picks, keys and sprite lists).
#include <benchmark/benchmark.h>

#include "engine/text/layout_geometry.h"

namespace {

using namespace marquo;

// Times two stages of a sign's text: clockLayout and phraseLayout redo the whole geometry in each
// iteration, while clockFrame and countdownFrame lay out once and then only query the result as
// time moves on. Looks, calendars and this start time are fixed, so runs do not depend on the
// machine's clock or battery. The value is in milliseconds and falls on 25 December 2025 at 10:00
// UTC, ahead of the countdown's target date.
constexpr double NOW = 1766620800000.0 + 10 * 3600000.0;

const Resources& resources() {
  // Loaded on the first call and held until the program ends, so the returned reference stays
  // valid between benchmarks.
  static const auto held = Resources::of(Bundle(MARQUO_BUNDLE_RESOURCES));
  return *held;
}

Look clockLook() {
  Look look;
  look.block.clock.on = true;
  look.block.clock.show = "both";
  look.block.clock.battery = true;
  look.battery = BatteryReading{0.5, false};
  look.W = 1920;
  look.H = 1080;
  return look;
}

Look countdownLook() {
  Look look;
  look.block.dday = Dday{.on = true,
                         .date = "2026-01-01",
                         .time = 0,
                         .form = "dhms",
                         .first = false,
                         .color = "#FFFFFF",
                         .arrive = Arrive{}};
  look.W = 1920;
  look.H = 1080;
  return look;
}

void clockLayout(benchmark::State& state) {
  const Look look = clockLook();
  const cal::Calendar cal("Europe/Berlin");
  for (auto _ : state) benchmark::DoNotOptimize(Layout::geometry(resources(), look, NOW, cal));
}
BENCHMARK(clockLayout);

void clockFrame(benchmark::State& state) {
  const cal::Calendar cal("Europe/Berlin");
  const Geometry g = Layout::geometry(resources(), clockLook(), NOW, cal);
  double t = NOW;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.laid.key(t));
    benchmark::DoNotOptimize(g.laid.sprites(t));
    t += 16.7;
  }
}
BENCHMARK(clockFrame);

void countdownFrame(benchmark::State& state) {
  const cal::Calendar cal("UTC");
  const Geometry g = Layout::geometry(resources(), countdownLook(), NOW, cal);
  // Starts again at NOW in each run. The target is 158 hours ahead, 568800000 ms, so at 16.7 ms a
  // step it takes about 34 million iterations to reach it.
  double t = NOW;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.laid.key(t));
    benchmark::DoNotOptimize(g.laid.sprites(t));
    t += 16.7;
  }
}
BENCHMARK(countdownFrame);

void phraseLayout(benchmark::State& state) {
  Look look;
  look.block.segments = {Segment("Open today", "#FFD60A"), Segment("till 9", "#2AA8FF")};
  look.block.spacing = true;
  look.W = 1920;
  look.H = 1080;
  const cal::Calendar cal("UTC");
  for (auto _ : state) benchmark::DoNotOptimize(Layout::geometry(resources(), look, NOW, cal));
}
BENCHMARK(phraseLayout);

}  // namespace
