#pragma once
// Ambient music: a short piece for one mood (day, night, rain, snow, dusk, morning, calm and
// two kinds of party), composed from the track's name so every track differs but is the
// same on every build. Tracks play once; the sound-mix scheduler cross-fades between them.
#include <optional>
#include <string_view>

#include "tools/sounds/dsp.h"

namespace marquo::sounds {

// The stereo piece, or nothing when the mood is not one the composer knows.
std::optional<Sound> composeMusic(std::string_view name, std::string_view mood, double seconds);

}  // namespace marquo::sounds
