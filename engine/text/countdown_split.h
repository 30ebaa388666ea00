#pragma once
// The time left between two moments, broken into the countdown strip's live fields.
#include <cstdint>
#include <map>
#include <string>

namespace marquo::Layout {

// The five fields of the whole seconds s = floor(|a − b| / 1000), moments in milliseconds
// since 1970, in either order: "d" whole days, "h" hours within the day, "hh" whole hours,
// "m" minutes within the hour, "s" seconds within the minute. A difference that is not finite
// counts as 0 seconds; one beyond 2^53 seconds is held there, so every value is exact.
std::map<std::string, std::int64_t> split(double a, double b);

// The text with each trailing space (U+0020) replaced by a no-break space (U+00A0), so that
// shaping, which leaves trailing white space out of a line's width, keeps its width.
std::string keep(const std::string& text);

}  // namespace marquo::Layout
