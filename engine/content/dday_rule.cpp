/*
 * Turns a countdown and a moment into a phase, a day count and the next moment worth looking
 * again. The date text is parsed first, the target and the end of its day follow from it, and
 * comparing the moment with those two gives the phase. The calendar counts the days.
 */
#include "engine/content/dday_rule.h"

#include <charconv>
#include <vector>

namespace marquo::DdayRule {
namespace {

// A decimal integer with an optional leading "+"; 1 when it cannot be read so.
std::int64_t piece(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that does not fit, so "12a" is caught by the end check
  // and gives 1, as does a number too large for 64 bits.
  if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size())
    return 1;
  return value;
}

}  // namespace

std::optional<double> parse(std::string_view text, const cal::Calendar& calendar) {
  std::vector<std::int64_t> numbers;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('-', start), text.size());
    // Empty pieces are skipped, not counted as 1: "2025--3" yields 2025, 3 and then a padded 1.
    if (end > start) numbers.push_back(piece(text.substr(start, end - start)));
    start = end + 1;
  }
  numbers.resize(std::max<std::size_t>(numbers.size(), 3), 1);
  return calendar.date(numbers[0], numbers[1], numbers[2]);
}

DdayNow now(const Dday& countdown, double at, const cal::Calendar& calendar) {
  const double today = calendar.startOfDay(at);
  // Within the held range the calendar always forms the date; should it not, the count
  // stands on today.
  const double date0 = parse(countdown.date, calendar).value_or(today);
  const bool toTheSecond = countdown.form == "dhms" || countdown.form == "hms";
  const double target = toTheSecond ? calendar.addMinutes(date0, countdown.time).value_or(date0) : date0;
  const double dayEnd = calendar.addDays(date0, 1).value_or(date0);
  const double tomorrow = calendar.addDays(today, 1).value_or(today);

  DdayNow state;
  state.target = target;
  state.dayEnd = dayEnd;
  state.phase = at < target ? "before" : at < dayEnd ? "day" : "after";
  const std::int64_t whole = calendar.daysBetween(today, date0).value_or(0);
  if (state.phase == "before") {
    state.days = whole;
  } else if (state.phase == "after") {
    // One day late `whole` is -1, so the count is 1, or 2 when the date itself counts as the first
    // day.
    state.days = (countdown.first ? 1 : 0) - whole;
  }
  state.next = tomorrow;
  bool found = false;
  // The earliest candidate still ahead wins: at noon with a target at 18:00 today, that is 18:00,
  // not midnight.
  for (const double candidate : {tomorrow, target, dayEnd}) {
    if (candidate > at && (!found || candidate < state.next)) {
      state.next = candidate;
      found = true;
    }
  }
  return state;
}

}  // namespace marquo::DdayRule
