/*
 * Turns an HTTP date into seconds since 1970: separators are checked at fixed positions first,
 * then each field is read at its own offset, and ranges are checked last.
 */
#include "saver/forecast/http_date.h"

#include <array>
#include <chrono>

namespace marquo::HttpDate {
namespace {

constexpr std::array<std::string_view, 7> DAYS{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> MONTHS{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The number written by exactly `digits` ASCII digits at `offset`.
std::optional<int> digitsAt(std::string_view text, std::size_t offset, std::size_t digits) {
  if (offset + digits > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t index = offset; index < offset + digits; ++index) {
    // Signs and blanks fail here, so a day written " 6" is refused where "06" is read.
    if (text[index] < '0' || text[index] > '9') return std::nullopt;
    value = value * 10 + (text[index] - '0');
  }
  return value;
}

template <std::size_t N>
std::optional<unsigned> nameAt(std::string_view text, std::size_t offset,
                               const std::array<std::string_view, N>& names) {
  for (std::size_t index = 0; index < N; ++index) {
    // `substr` throws when the offset lies past the end; `parse` checks the length before calling.
    if (text.substr(offset, 3) == names[index]) return unsigned(index);
  }
  return std::nullopt;
}

}  // namespace

// "EEE, dd MMM yyyy HH:mm:ss zzz": fixed positions up to the zone.
std::optional<double> parse(std::string_view text) {
  if (text.size() < 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text[25] != ' ')
    return std::nullopt;
  // Takes everything to the end, so any text after the zone makes the comparison fail.
  const std::string_view zone = text.substr(26);
  if (zone != "GMT" && zone != "UTC") return std::nullopt;
  const auto day = digitsAt(text, 5, 2);
  const auto month = nameAt(text, 8, MONTHS);
  const auto year = digitsAt(text, 12, 4);
  const auto hour = digitsAt(text, 17, 2);
  const auto minute = digitsAt(text, 20, 2);
  const auto second = digitsAt(text, 23, 2);
  if (!nameAt(text, 0, DAYS) || !day || !month || !year || !hour || !minute || !second) return std::nullopt;
  // `nameAt` counts from 0, while chrono months count from 1.
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(*month + 1),
                                         std::chrono::day(unsigned(*day))};
  // `ok` refuses days such as 31 April. Second 60 is let through for leap seconds and equals the
  // next minute's second 0.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const auto days = std::chrono::sys_days(date).time_since_epoch().count();
  // 06 Nov 1994 is day 9075, so 08:49:37 gives 784080000 + 31777 = 784111777.
  return double(days) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

}  // namespace marquo::HttpDate
