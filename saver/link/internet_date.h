#pragma once
// Internet date and time texts (ISO 8601 as the web exchanges them):
// "YYYY-MM-DDTHH:MM:SS", optional fractional seconds after a ".", then "Z", an offset "+HH:MM"
// or "-HH:MM", or no zone at all, which reads as UTC.
#include <optional>
#include <string_view>

namespace marquo::InternetDate {

// The instant in seconds since 1970, the fraction kept; nothing when the text is not of that
// form or names a day or time that does not exist.
std::optional<double> seconds(std::string_view text);

}  // namespace marquo::InternetDate
