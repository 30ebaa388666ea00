/*
 * Holds the fixed sound lists and answers lookups on them by linear search. An effect gives a
 * mood, a mood gives a pool of tracks, and a sound's name gives its loudness factor; a failed
 * lookup yields an empty or zero result rather than an error. The views handed out point into data
 * that lives as long as the program, so callers may keep them.
 */
#include "engine/effects/sound_mix/sky_mix_tables.h"

#include <algorithm>

namespace marquo::SkyMixTables {
namespace {

using namespace std::string_view_literals;

constexpr std::array DAY{"sky-clear-day"sv,       "sky-day"sv,
                         "sky-day-2"sv,           "sky-day-3"sv,
                         "sky-day-floorboards"sv, "sky-day-weekend-noon"sv};
constexpr std::array NIGHT{"sky-clear-night"sv,
                           "sky-night"sv,
                           "sky-night-2"sv,
                           "sky-night-3"sv,
                           "sky-night-room-under-stars"sv,
                           "sky-night-obsidian-canopy"sv,
                           "sky-night-reading-light"sv};
constexpr std::array RAIN{"sky-rain-evening"sv, "sky-rain-against-the-pane"sv};
constexpr std::array SNOW{"sky-snow-night"sv, "sky-snow-cold-pane"sv};
constexpr std::array DUSK{"sky-dusk-amber-hour"sv};
constexpr std::array MORNING{"sky-morning-unmade-sheets"sv};
constexpr std::array PARTY{"party-glass-and-gold"sv, "party-sunday-patio"sv};
constexpr std::array CALM{"calm-love-lamps-soft-glow"sv};

// The spans refer to the arrays above, so those must keep static storage.
const std::array<Pool, 8> POOLS{{
    {"day", DAY},
    {"night", NIGHT},
    {"rain", RAIN},
    {"snow", SNOW},
    {"dusk", DUSK},
    {"morning", MORNING},
    {"party", PARTY},
    {"calm", CALM},
}};

struct Mood {
  EffectKey effect;
  std::string_view mood;
};
// Keep the count equal to the rows: an extra row fails to compile, while a missing one leaves a
// zeroed entry that a lookup could match.
constexpr std::array<Mood, 8> EFFECT_MOOD{{
    {EffectKey::Fireworks, "party"},
    {EffectKey::Confetti, "party"},
    {EffectKey::Stage, "party"},
    {EffectKey::Eq, "party"},
    {EffectKey::Marquee, "party"},
    {EffectKey::Heart, "calm"},
    {EffectKey::Rain, "rain"},
    {EffectKey::Snow, "snow"},
}};

struct Level {
  std::string_view name;
  double factor;
};
// Bed names must be spelled as in BEDS, since a name not found counts as 0 and ambience then
// leaves that bed out.
constexpr std::array<Level, 8> LEVEL{{
    {"music", 1.0},
    {"rain-steady", 0.5},
    {"rain-light", 0.36},
    {"wind", 0.26},
    {"birds", 0.3},
    {"crickets", 0.24},
    {"near", 0.9},
    {"far", 0.75},
}};

}  // namespace

std::span<const Pool> pools() {
  return POOLS;
}

std::span<const std::string_view> pool(std::string_view mood) {
  auto found = std::find_if(POOLS.begin(), POOLS.end(), [&](const Pool& p) { return p.key == mood; });
  return found == POOLS.end() ? std::span<const std::string_view>{} : found->files;
}

std::optional<std::string_view> effectMood(EffectKey effect) {
  for (const Mood& entry : EFFECT_MOOD)
    if (entry.effect == effect) return entry.mood;
  return std::nullopt;
}

double level(std::string_view name) {
  for (const Level& entry : LEVEL)
    if (entry.name == name) return entry.factor;
  return 0;
}

// A new sound must join a pool, the beds or the thunder arrays to be listed here.
std::vector<std::string_view> files() {
  std::vector<std::string_view> all;
  for (const Pool& p : POOLS) all.insert(all.end(), p.files.begin(), p.files.end());
  all.insert(all.end(), BEDS.begin(), BEDS.end());
  all.insert(all.end(), THUNDER_NEAR.begin(), THUNDER_NEAR.end());
  all.insert(all.end(), THUNDER_FAR.begin(), THUNDER_FAR.end());
  return all;
}

}  // namespace marquo::SkyMixTables
