#include "platform/cal/calendar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <unicode/basictz.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

#include "platform/log/log.h"

namespace marquo::cal {
namespace {

void logFailure(const char* call, UErrorCode status) {
  log::systemLog(std::string("[MarquoEngine] ") + call + " failed: " + u_errorName(status),
                 log::Level::Error);
}

std::int32_t held(std::int64_t value, std::int64_t limit) {
  return static_cast<std::int32_t>(std::clamp(value, -limit, limit));
}

// Sets the calendar to a moment. A moment that is not a number reads as 1970-01-01 00:00 UTC
// (ICU would compute its fields from NaN); the lenient calendar holds moments beyond its
// range, infinities included, at its edges.
void setMoment(icu::Calendar& calendar, double moment, UErrorCode& status) {
  calendar.setTime(std::isnan(moment) ? 0.0 : moment, status);
}

// Moments are held only within about 30,000 years of 1970, where milliseconds are exact.
constexpr double HELD_LIMIT = 1e15;

}  // namespace

struct Calendar::Impl {
  std::unique_ptr<icu::Calendar> calendar;
  // The fields of the last moment read, which every moment in [from, until) shares but for its
  // second: the rest of its local minute before the zone's next change of offset. A frame reads
  // the calendar many times a second, and ICU works the fields out afresh on every call.
  struct Held {
    double from = 0;
    double until = 0;        // empty span: nothing held
    double minuteStart = 0;  // the local minute's first moment, in local milliseconds
    double offset = 0;       // the zone's offset in the span, ms
    Parts parts;
  } held;

  // The fields at a finite moment from the held span, or nothing outside it.
  std::optional<Parts> fromHeld(double moment) const;
  // Holds the fields just read at a finite moment for the rest of their span.
  void hold(double moment, const Parts& parts, double offset);
};

std::optional<Parts> Calendar::Impl::fromHeld(double moment) const {
  if (!(moment >= held.from && moment < held.until)) return std::nullopt;
  // The local milliseconds as ICU adds them up, and their whole seconds into the minute.
  const double local = moment + held.offset;
  if (!(local >= held.minuteStart && local < held.minuteStart + 60000)) return std::nullopt;
  Parts p = held.parts;
  p.second = static_cast<int>(std::floor((local - held.minuteStart) / 1000));
  return p;
}

void Calendar::Impl::hold(double moment, const Parts& parts, double offset) {
  held.until = held.from;  // nothing held unless the span below is known
  // Far from 1970 the milliseconds lose their whole numbers, and the calendar its range.
  if (!(std::abs(moment) < HELD_LIMIT)) return;
  const double local = moment + offset;
  const double minuteStart = std::floor(local / 60000) * 60000;
  double until = minuteStart + 60000 - offset;
  // A change of offset within the minute ends the span there. A zone that cannot tell its
  // changes holds nothing.
  const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(&calendar->getTimeZone());
  if (!zone) return;
  icu::TimeZoneTransition next;
  if (zone->getNextTransition(moment, false, next)) until = std::min(until, next.getTime());
  held = Held{moment, until, minuteStart, offset, parts};
}

Calendar::Calendar(std::string_view zone) : mZone(zone), mImpl(std::make_unique<Impl>()) {
  const icu::UnicodeString id =
      icu::UnicodeString::fromUTF8(icu::StringPiece(zone.data(), static_cast<std::int32_t>(zone.size())));
  std::unique_ptr<icu::TimeZone> timeZone(icu::TimeZone::createTimeZone(id));
  if (!timeZone || *timeZone == icu::TimeZone::getUnknown()) timeZone.reset(icu::TimeZone::getGMT()->clone());
  UErrorCode status = U_ZERO_ERROR;
  // Without a zone object at all (ICU out of memory) the calendar takes ICU's default zone.
  auto gregorian = timeZone ? std::make_unique<icu::GregorianCalendar>(timeZone.release(), status)
                            : std::make_unique<icu::GregorianCalendar>(status);
  if (U_FAILURE(status)) {
    // Only when ICU's data is missing; the calendar then works in UTC without zone rules.
    logFailure("GregorianCalendar", status);
  }
  // The proleptic Gregorian calendar, with no switch to the Julian one in 1582.
  gregorian->setGregorianChange(-std::numeric_limits<double>::max(), status);
  gregorian->setLenient(true);
  gregorian->setFirstDayOfWeek(UCAL_SUNDAY);
  // A wall time that occurs twice (the clock set back) means its first occurrence; one that
  // is skipped means the moment just after the gap.
  gregorian->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  gregorian->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  mImpl->calendar = std::move(gregorian);
}

Calendar::Calendar(const Calendar& other)
    : mZone(other.mZone),
      mImpl(
          std::make_unique<Impl>(Impl{std::unique_ptr<icu::Calendar>(other.mImpl->calendar->clone()), {}})) {}

Calendar& Calendar::operator=(const Calendar& other) {
  if (this != &other) *this = Calendar(other);
  return *this;
}

Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

Parts Calendar::parts(double moment) const {
  if (const std::optional<Parts> held = mImpl->fromHeld(moment)) return *held;
  icu::Calendar& c = *mImpl->calendar;
  UErrorCode status = U_ZERO_ERROR;
  setMoment(c, moment, status);
  Parts p;
  p.year = c.get(UCAL_EXTENDED_YEAR, status);
  p.month = c.get(UCAL_MONTH, status) + 1;
  p.day = c.get(UCAL_DATE, status);
  p.hour = c.get(UCAL_HOUR_OF_DAY, status);
  p.minute = c.get(UCAL_MINUTE, status);
  p.second = c.get(UCAL_SECOND, status);
  p.weekday = c.get(UCAL_DAY_OF_WEEK, status);
  const double offset = static_cast<double>(c.get(UCAL_ZONE_OFFSET, status)) + c.get(UCAL_DST_OFFSET, status);
  if (U_FAILURE(status)) {
    logFailure("Calendar::get", status);
    return p;
  }
  mImpl->hold(moment, p, offset);
  return p;
}

std::optional<double> Calendar::date(std::int64_t year, std::int64_t month, std::int64_t day) const {
  icu::Calendar& c = *mImpl->calendar;
  c.clear();
  c.set(UCAL_EXTENDED_YEAR, held(year, YEAR_LIMIT));
  c.set(UCAL_MONTH, held(month, YEAR_LIMIT * 12) - 1);
  c.set(UCAL_DATE, held(day, YEAR_LIMIT * 366));
  c.set(UCAL_HOUR_OF_DAY, 0);
  UErrorCode status = U_ZERO_ERROR;
  const double moment = c.getTime(status);
  if (U_FAILURE(status) || !std::isfinite(moment)) return std::nullopt;
  return moment;
}

double Calendar::startOfDay(double moment) const {
  icu::Calendar& c = *mImpl->calendar;
  UErrorCode status = U_ZERO_ERROR;
  setMoment(c, moment, status);
  const std::int32_t year = c.get(UCAL_EXTENDED_YEAR, status);
  const std::int32_t dayOfYear = c.get(UCAL_DAY_OF_YEAR, status);
  c.clear();
  c.set(UCAL_EXTENDED_YEAR, year);
  c.set(UCAL_DAY_OF_YEAR, dayOfYear);
  c.set(UCAL_HOUR_OF_DAY, 0);
  const double start = c.getTime(status);
  if (U_FAILURE(status)) {
    logFailure("Calendar::getTime", status);
    return moment;
  }
  return start;
}

std::optional<double> Calendar::addDays(double moment, std::int64_t days) const {
  icu::Calendar& c = *mImpl->calendar;
  UErrorCode status = U_ZERO_ERROR;
  setMoment(c, moment, status);
  c.add(UCAL_DATE, held(days, YEAR_LIMIT * 366), status);
  const double result = c.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return result;
}

std::optional<double> Calendar::addMinutes(double moment, std::int64_t minutes) const {
  // Elapsed minutes, as ICU adds fields below a day; computed directly so that any count
  // within the calendar's range works, not only 32-bit ones.
  const double limit = static_cast<double>(YEAR_LIMIT) * 366 * 1440;
  const double result = moment + std::clamp(static_cast<double>(minutes), -limit, limit) * 60000.0;
  if (!std::isfinite(result)) return std::nullopt;
  return result;
}

std::optional<std::int64_t> Calendar::daysBetween(double from, double to) const {
  icu::Calendar& c = *mImpl->calendar;
  UErrorCode status = U_ZERO_ERROR;
  setMoment(c, from, status);
  if (std::isnan(to)) return std::nullopt;
  const std::int32_t days = c.fieldDifference(to, UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  return days;
}

}  // namespace marquo::cal
