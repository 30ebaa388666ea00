#pragma once
// The looping weather and nature beds: light and steady rain, wind, birds by day and crickets
// by night. Every bed is built as one turn of an endless signal (its noise, its filters, its
// events and its room all wrap), so its last sample runs on into its first without a seam.
#include <optional>
#include <string_view>

#include "tools/sounds/dsp.h"

namespace marquo::sounds {

// The mono loop of about `seconds` (a whole number of AAC frames), or nothing for a bed the
// generator does not know.
std::optional<Sound> makeBed(std::string_view name, double seconds);

}  // namespace marquo::sounds
