/*
 * Turns moments and weekly entries into minutes of the week and picks the play in force. playAt
 * takes the first hit among the spans of entries that count, so list order decides between
 * overlaps. Nothing is kept between calls.
 */
#include "engine/content/sched.h"

namespace marquo::Sched {

std::int64_t weekMinute(double moment, const cal::Calendar& calendar) {
  const cal::Parts parts = calendar.parts(moment);
  // Weekdays count from 1 for Sunday, so Monday 08:30 gives 1 * 1440 + 510 = 1950.
  return (parts.weekday - 1) * DAY + parts.hour * 60 + parts.minute;
}

std::vector<Span> spans(const Entry& entry) {
  std::vector<Span> found;
  std::int64_t length = 0;
  if (__builtin_sub_overflow(entry.end, entry.start, &length)) return found;
  // 22:00 to 06:00 is 360 - 1320 = -960, and a day more makes 480 minutes.
  if (entry.end <= entry.start && __builtin_add_overflow(length, DAY, &length)) return found;
  for (const std::int64_t day : entry.days) {
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (__builtin_mul_overflow(day, DAY, &start) || __builtin_add_overflow(start, entry.start, &start) ||
        __builtin_add_overflow(start, length, &end)) {
      continue;  // numbers this large name no minute of any week
    }
    found.emplace_back(start, end);
  }
  return found;
}

Play playAt(const Schedule& schedule, std::int64_t m, const std::function<bool(const Play&)>& has,
            const Play& fallback) {
  const auto counts = [&](const Play& play) { return play.kind == "off" || has(play); };
  for (const Entry& entry : schedule.entries) {
    if (!counts(entry.play)) continue;
    for (const auto& [start, end] : spans(entry)) {
      // Saturday 22:00 to 06:00 is [9960, 10440); Sunday 01:00 is minute 60 and matches only as 60
      // + 10080 = 10140.
      if ((start <= m && m < end) || (start <= m + WEEK && m + WEEK < end)) return entry.play;
    }
  }
  return counts(schedule.base) ? schedule.base : fallback;
}

}  // namespace marquo::Sched
