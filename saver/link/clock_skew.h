#pragma once
// The offset of the web control service's clock from the local one, learnt from the "now" of
// its answers: the service's time minus the middle of the round trip. A slow round trip says
// little about where in it the service read its clock, so it never replaces a known offset.
#include <optional>

namespace marquo::ClockSkew {

// Round trips of this many milliseconds or more set only a first offset.
inline constexpr double SLOW_ROUND_TRIP_MS = 1500;

// The offset to keep after an answer whose "now" is `serviceNow`, sent at `sentMs` and received
// at `receivedMs` (all milliseconds since 1970), given the offset known before, if any.
std::optional<double> next(std::optional<double> known, double serviceNow, double sentMs, double receivedMs);

}  // namespace marquo::ClockSkew
