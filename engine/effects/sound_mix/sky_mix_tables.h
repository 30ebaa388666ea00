#pragma once
// The sound-mix scheduler's fixed tables: which music tracks serve which mood, which effect
// brings which mood, the loudness of each kind of sound, the ambience beds and the thunder
// claps. Every name is a sound resource of type "m4a" that the bundle carries.
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/content/block_choices.h"

namespace marquo::SkyMixTables {

struct Pool {
  std::string_view key;                     // the mood
  std::span<const std::string_view> files;  // its music tracks, in table order
};

// The eight mood pools, in table order.
std::span<const Pool> pools();
// The tracks of a mood; empty when the mood has no pool.
std::span<const std::string_view> pool(std::string_view mood);

// The mood an effect other than the sky brings; none for effects without one.
std::optional<std::string_view> effectMood(EffectKey effect);

// The loudness factor of "music", a bed, or a thunder distance ("near", "far"); 0 for any
// other name.
double level(std::string_view name);

// The ambience beds, in voice-id order 1 to 5.
inline constexpr std::array<std::string_view, 5> BEDS{"rain-light", "rain-steady", "wind", "birds",
                                                      "crickets"};
inline constexpr std::array<std::string_view, 2> THUNDER_NEAR{"thunder-1", "thunder-2"};
inline constexpr std::array<std::string_view, 2> THUNDER_FAR{"thunder-3", "thunder-4"};

// Every sound the scheduler can ask for: the pool tracks, then the beds, then the near and
// the far claps.
std::vector<std::string_view> files();

}  // namespace marquo::SkyMixTables
