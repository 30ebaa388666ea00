#pragma once
// The public names of the weekly schedule rules, for the engine library's users.
#include "engine/content/sched.h"

namespace marquo::Week {

inline constexpr std::int64_t DAY = Sched::DAY;
inline constexpr std::int64_t WEEK = Sched::WEEK;

inline std::int64_t minute(double moment, const cal::Calendar& calendar) {
  return Sched::weekMinute(moment, calendar);
}
inline std::vector<Sched::Span> spans(const Entry& entry) {
  return Sched::spans(entry);
}
inline Play play(const Schedule& schedule, std::int64_t at, const std::function<bool(const Play&)>& has,
                 const Play& fallback) {
  return Sched::playAt(schedule, at, has, fallback);
}

}  // namespace marquo::Week
