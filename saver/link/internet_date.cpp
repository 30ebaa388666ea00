/*
 * Parses a date text strictly from left to right into seconds since 1970. The helpers share one
 * position, `at`, which each moves past what it accepted, so they must run in the order of the
 * text. `seconds` reads the fields first, then checks their ranges, and only then does the
 * calendar arithmetic. Any mismatch ends in an empty result.
 */
#include "saver/link/internet_date.h"

#include <cstdint>

namespace marquo::InternetDate {
namespace {

// Reads `count` decimal digits at `at` and moves past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

bool expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

bool leapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leapYear(year) ? 29 : DAYS[month - 1];
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(int year, int month, int day) {
  // The year is counted from March, so that a leap day falls at its end and shifts no later month.
  const int y = month <= 2 ? year - 1 : year;
  // Division truncates toward zero, so a negative year is lowered first: January of year 0 has y =
  // -1 and must land in era -1, with 399 as its year of the era.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  // Here March is month 0; for April 1 this gives (153 * 1 + 2) / 5 = 31, the days of March.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 1970-01-01 has era 4, year of era 369 and day of year 306, so day of era 135080; 584388 +
  // 135080 - 719468 is 0.
  return std::int64_t{era} * 146097 + dayOfEra - 719468;
}

// The fraction after a "." (at least one digit), or 0 when there is none.
std::optional<double> fraction(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '.') return 0.0;
  ++at;
  double value = 0;
  double scale = 0.1;
  const std::size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value += (text[at] - '0') * scale;
    scale /= 10;
    ++at;
  }
  if (at == start) return std::nullopt;
  return value;
}

// The zone's offset east of UTC in seconds: "Z", "+HH:MM", "-HH:MM", or nothing for UTC.
std::optional<int> offset(std::string_view text, std::size_t& at) {
  // Tested first, since the lines below read `text[at]`.
  if (at == text.size()) return 0;
  if (text[at] == 'Z') {
    ++at;
    return 0;
  }
  if (text[at] != '+' && text[at] != '-') return std::nullopt;
  const int sign = text[at] == '-' ? -1 : 1;
  ++at;
  const std::optional<int> hours = digits(text, at, 2);
  if (!hours || !expect(text, at, ':')) return std::nullopt;
  const std::optional<int> minutes = digits(text, at, 2);
  if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  return sign * (*hours * 3600 + *minutes * 60);
}

}  // namespace

std::optional<double> seconds(std::string_view text) {
  std::size_t at = 0;
  const auto year = digits(text, at, 4);
  if (!year || !expect(text, at, '-')) return std::nullopt;
  const auto month = digits(text, at, 2);
  if (!month || !expect(text, at, '-')) return std::nullopt;
  const auto day = digits(text, at, 2);
  if (!day || !expect(text, at, 'T')) return std::nullopt;
  const auto hour = digits(text, at, 2);
  if (!hour || !expect(text, at, ':')) return std::nullopt;
  const auto minute = digits(text, at, 2);
  if (!minute || !expect(text, at, ':')) return std::nullopt;
  const auto second = digits(text, at, 2);
  if (!second) return std::nullopt;
  const auto part = fraction(text, at);
  const auto east = part ? offset(text, at) : std::nullopt;
  // A bad fraction leaves `east` empty as a bad zone does, so both are refused here, along with
  // text left over after the zone.
  if (!east || at != text.size()) return std::nullopt;
  // The month is checked before `daysInMonth` uses it as a table index.
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  // An offset east is ahead of UTC and is subtracted: 12:00+02:00 is 10:00 UTC. The 64-bit day
  // count keeps the product from overflowing.
  const std::int64_t whole =
      daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second - *east;
  return static_cast<double>(whole) + *part;
}

}  // namespace marquo::InternetDate
