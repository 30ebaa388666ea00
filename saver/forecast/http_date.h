#pragma once
// HTTP dates as the "Expires" header carries them: "Sun, 06 Nov 1994 08:49:37 GMT", English
// day and month names, always GMT. Read by fixed rules that no process locale changes.
#include <optional>
#include <string_view>

namespace marquo::HttpDate {

// Seconds since 1970 of an HTTP date; nothing for any other text (another form, a day name or
// month name that is not one of the English three-letter ones, a field out of range, a zone
// other than GMT or UTC).
std::optional<double> parse(std::string_view text);

}  // namespace marquo::HttpDate
