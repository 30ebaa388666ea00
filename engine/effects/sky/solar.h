#pragma once
// The solar clock behind the sky: for a local calendar day and a time zone, the times of
// sunrise, solar noon and sunset, whether the sun stays down or up all day, and the moon's lit
// fraction and lit side. A zone is placed on the earth only through the bundle's "zones"
// table (identifier -> [latitude, longitude]); a zone that is not in it gets a fixed 06:00
// sunrise and 18:00 sunset. The table is the caller's (its Resources'); everything else is a
// pure function and may run on any thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/effects/sky/sky_day.h"
#include "platform/resources/bundle.h"

namespace marquo::Sky {

// Looked up by string view without making a string, so a frame's lookup allocates nothing.
struct ZoneNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using ZoneTable = std::unordered_map<std::string, std::vector<double>, ZoneNameHash, std::equal_to<>>;

// The table read from one file: empty when the file is unreadable or malformed, or when any
// member is not a list of numbers.
ZoneTable readZones(const std::filesystem::path& file);
// The table of a file's text, by the same rule.
ZoneTable parseZones(std::string_view text);
// The table of a resource bundle's "zones" file, by the same rules, and empty when it is missing
// (each with a log line); read once for each bundle's Resources.
ZoneTable zonesOf(const Bundle& bundle);

struct SolarPosition {
  double decl = 0;  // the sun's declination, radians
  double eq = 0;    // the equation of time, minutes
};
SolarPosition solar(double jd);

struct SunTimes {
  double rise = 0;  // minutes after local midnight; may lie before 0 or past 1440
  double set = 0;
  double noon = 0;
  int polar = 0;  // -1 the sun does not rise, +1 it does not set, else 0
};
// For the local calendar day `day` (whole days since 1970-01-01 in local time), the zone's
// offset from GMT `off` in minutes, and the place's latitude and longitude in degrees.
SunTimes sunTimes(double day, double off, double lat, double lon);

// `wallMs`: local wall-clock milliseconds since 1970 (true time plus the zone's offset);
// `offMin`: that offset in minutes; `zone`: the zone identifier (none counts as a zone without
// coordinates).
// `table` gives the zones' coordinates.
SkyDay day(double wallMs, double offMin, std::optional<std::string_view> zone, const ZoneTable& table);

// For the sound-mix scheduler: `atMs` is a moment in milliseconds since 1970, `zone` a time-zone
// identifier (an unknown one counts as GMT without coordinates), `table` the zones' coordinates.
//
// 0 in daylight to 1 at night, a 12-second step centred 10 minutes after sunset and 10 minutes
// before sunrise; 1 all through a polar night and 0 through a polar day.
double nightShare(double atMs, std::string_view zone, const ZoneTable& table);
// "morning" from 10 minutes before to 30 minutes after sunrise, else "dusk" from 25 minutes
// before to 15 minutes after sunset, else none; none on a polar day or night.
std::optional<std::string_view> twilight(double atMs, std::string_view zone, const ZoneTable& table);

}  // namespace marquo::Sky

namespace marquo {

// The engine's public form of `Sky::nightShare`.
double skyNightShare(double atMs, std::string_view zone, const Sky::ZoneTable& table);

}  // namespace marquo
