/*
 * Builds both texts from the caller's calendar: the count from the phase and days of the countdown
 * rule, the label from the calendar parts of the moment.
 */
#include "engine/content/date_line.h"

#include "engine/content/dday_rule.h"
#include "platform/cal/user_settings.h"

namespace marquo::DateLine {

std::string count(std::string_view date, double at, const cal::Calendar& calendar) {
  // The form "d" puts the target at the start of the date, and `first` as false makes the
  // following day "D+1" rather than "D+2".
  const Dday countdown{true, std::string(date), 0, "d", false, "", Arrive{false, "", "", EffectKey::None}};
  const DdayNow state = DdayRule::now(countdown, at, calendar);
  if (state.phase == "day") return "D-DAY";
  return std::string(state.phase == "before" ? "D-" : "D+") + std::to_string(state.days);
}

std::string label(double at, std::string_view lang, bool weekday, const cal::Calendar& calendar) {
  const std::string pattern = cal::bestPattern("Md", lang).value_or("M/d");
  const std::size_t month = pattern.find('M');
  const std::size_t day = pattern.find('d');
  // Only the order of the two letters is used; if either is absent, the month leads.
  const bool dayFirst = month != std::string::npos && day != std::string::npos && day < month;
  const cal::Parts parts = calendar.parts(at);
  const int first = dayFirst ? parts.day : parts.month;
  const int second = dayFirst ? parts.month : parts.day;
  std::string text = std::to_string(first) + "." + std::to_string(second);
  if (weekday && parts.weekday >= 1 && parts.weekday <= 7) {
    text += ' ';
    text += WEEKDAYS[static_cast<std::size_t>(parts.weekday - 1)];
  }
  return text;
}

}  // namespace marquo::DateLine
