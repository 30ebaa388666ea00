#pragma once
// Gregorian calendar arithmetic in one time zone, backed by ICU.
//
// Moments are milliseconds since 1970-01-01 00:00 UTC. Days are calendar days of the zone,
// not 86400-second steps: a day across a daylight-saving change lasts 23 or 25 hours, and a
// midnight that the zone skips is read as the first moment of that day that exists. Dates
// are lenient: month 13 is January of the next year, day 32 of January is 1 February, and so
// on for zeros and negatives. Years are proleptic and signed (0 is the year before 1).
// A moment that is not a number reads as 1970-01-01 00:00 UTC, and moments beyond the
// calendar's range (infinities included) as its first or last moment.
//
// A Calendar is a value (copies are independent) but not safe to share between threads:
// each call moves an internal ICU calendar. An unknown zone identifier behaves as UTC.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace marquo::cal {

// The fields of a moment in a calendar.
struct Parts {
  std::int64_t year = 1;
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;   // 0 to 59
  int second = 0;   // 0 to 59
  int weekday = 1;  // 1 Sunday to 7 Saturday

  bool operator==(const Parts&) const = default;
};

class Calendar {
 public:
  // Dates are held within this many years of year 0; larger numbers stop at that edge.
  static constexpr std::int64_t YEAR_LIMIT = 1000000;

  explicit Calendar(std::string_view zone = "UTC");
  Calendar(const Calendar& other);
  Calendar& operator=(const Calendar& other);
  Calendar(Calendar&&) noexcept;
  Calendar& operator=(Calendar&&) noexcept;
  ~Calendar();

  // The zone identifier as given.
  const std::string& zone() const { return mZone; }

  Parts parts(double moment) const;

  // 00:00 of a lenient date (or the day's first existing moment). Numbers far beyond the
  // calendar's range are held at YEAR_LIMIT years (months and days at the same span);
  // nothing only when the calendar still cannot form the moment.
  std::optional<double> date(std::int64_t year, std::int64_t month, std::int64_t day) const;

  // The first moment of the calendar day that holds `moment`.
  double startOfDay(double moment) const;

  // `moment` plus whole calendar days (the same wall time on that day where it exists).
  std::optional<double> addDays(double moment, std::int64_t days) const;
  // `moment` plus minutes of elapsed time.
  std::optional<double> addMinutes(double moment, std::int64_t minutes) const;

  // The whole calendar days from `from` to `to`: how many days can be added to `from`
  // without passing `to` (negative when `to` lies before `from`).
  std::optional<std::int64_t> daysBetween(double from, double to) const;

  // Calendars are equal when their zones are.
  bool operator==(const Calendar& other) const { return mZone == other.mZone; }

 private:
  struct Impl;
  std::string mZone;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace marquo::cal
