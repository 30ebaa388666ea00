#pragma once
// The state of a countdown at a moment, in calendar days of the caller's calendar.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/document.h"
#include "platform/cal/calendar.h"

namespace marquo {

struct DdayNow {
  std::string phase;      // "before", "day" or "after"
  std::int64_t days = 0;  // the count shown; 0 on the day
  double target = 0;      // the target moment, ms since 1970
  double dayEnd = 0;      // the start of the day after the target date, ms since 1970
  double next = 0;        // the next moment the state can change, ms since 1970

  bool operator==(const DdayNow&) const = default;
};

namespace DdayRule {

// 00:00 (or the day's first moment) of a date "year-month-day" in the calendar: pieces
// between dashes, a missing or unreadable piece counts as 1, and the numbers roll over as
// the calendar's lenient dates do (month 13 is January of the next year). Numbers beyond the
// calendar's range are held at its edge; nothing only if the calendar still cannot form it.
std::optional<double> parse(std::string_view text, const cal::Calendar& calendar);

// The countdown's state at `at` (its `on` flag is not consulted): "before" the target
// (date plus `time` minutes for the forms "dhms" and "hms", else the date), "day" until the
// date's day ends, "after" from then on.
DdayNow now(const Dday& countdown, double at, const cal::Calendar& calendar);

}  // namespace DdayRule
}  // namespace marquo
