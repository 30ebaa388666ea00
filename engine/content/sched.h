#pragma once
// Minutes of the week and the weekly schedule rule. A minute of the week counts from 0 at
// Sunday 00:00 to 10079 at Saturday 23:59; a span is a half-open [start, end) that may reach
// past 10080 when it runs over the week's end.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/content/document.h"
#include "platform/cal/calendar.h"

namespace marquo::Sched {

inline constexpr std::int64_t DAY = 1440;
inline constexpr std::int64_t WEEK = 10080;

using Span = std::pair<std::int64_t, std::int64_t>;

// The minute of the week of a moment (ms since 1970) in the calendar.
std::int64_t weekMinute(double moment, const cal::Calendar& calendar);

// One span per listed day, in order: from the day's start minute for end - start minutes,
// or that plus a day when the end is not after the start (equal ends last 24 hours). Days
// are used unchecked; a day whose minutes would overflow gives no span.
std::vector<Span> spans(const Entry& entry);

// The play in force at minute m: the first entry that counts (its play is "off" or `has`
// accepts it) and whose span holds m or m + WEEK; else the base when it counts; else
// `fallback`.
Play playAt(const Schedule& schedule, std::int64_t m, const std::function<bool(const Play&)>& has,
            const Play& fallback);

}  // namespace marquo::Sched
