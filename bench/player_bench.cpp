// One player call per frame: the sample set (the engine's start), and a schedule that
// resolves its week minute and spans every frame.
#include <benchmark/benchmark.h>

#include "engine/content/player.h"
#include "engine/content/samples.h"
#include "platform/cal/user_settings.h"

namespace marquo {
namespace {

// Steps one Player through consecutive frames, keeping it outside the loop so that its state
// carries over as in playback. Two clocks advance together: t in seconds and the wall time in
// milliseconds, so t = 0.5 goes with at + 500. This callback gives every block the same pass time,
// which keeps layout out of the measurement.
double passTime(const Block&) {
  return 6;
}

void BM_PlayerSampleFrame(benchmark::State& state) {
  cal::UserOverride user({{"en"}, "en_US", "UTC"});
  const cal::Calendar calendar("Europe/Berlin");
  const double at = *calendar.date(2025, 12, 22);
  const SignContent content = SignContent::sample("en", at);
  Player player(1);
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(player.now(content, at + t * 1000, t, calendar, passTime));
    t += 1.0 / 60;
  }
}
BENCHMARK(BM_PlayerSampleFrame);

void BM_PlayerScheduleFrame(benchmark::State& state) {
  cal::UserOverride user({{"en"}, "en_US", "UTC"});
  const cal::Calendar calendar("Europe/Berlin");
  // Ten hours into the day is minute 600, inside the entries' 480 to 1080 and outside the night
  // span, which wraps past midnight from 1320 to 360.
  const double at = *calendar.date(2025, 12, 22) + 10 * 3600000.0;
  Library library = Samples::library("en", at);
  Schedule schedule{Play::off(), {}};
  for (std::int64_t day = 0; day < 7; ++day) {
    schedule.entries.push_back(Entry{"e", {day}, 480, 1080, Play::program(library.programs[0].id)});
  }
  library.schedule = schedule;
  const SignContent content{library, Source::schedule(Play::off()), Night{true, 1320, 360, 0.3}};
  Player player(1);
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(player.now(content, at + t * 1000, t, calendar, passTime));
    t += 1.0 / 60;
  }
}
BENCHMARK(BM_PlayerScheduleFrame);

}  // namespace
}  // namespace marquo
