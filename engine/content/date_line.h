#pragma once
// The two texts of a clock's date line: the day count to a date and the month and day.
#include <array>
#include <string>
#include <string_view>

#include "platform/cal/calendar.h"

namespace marquo::DateLine {

// Weekday abbreviations, English in every language, indexed by weekday number - 1 (Sunday 1).
inline constexpr std::array<std::string_view, 7> WEEKDAYS{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// "D-DAY" on the date, else "D-3" before it or "D+12" after it, in whole calendar days.
std::string count(std::string_view date, double at, const cal::Calendar& calendar);

// Month and day as "12.25", or "25.12" where the locale of `lang` writes the day first;
// with `weekday`, a space and the weekday's abbreviation follow ("25.12 THU").
std::string label(double at, std::string_view lang, bool weekday, const cal::Calendar& calendar);

}  // namespace marquo::DateLine
