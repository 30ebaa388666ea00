/*
 * Turns a calendar day and a place into sun and moon facts in stages: solar gives the sun's
 * position for a Julian day, sunTimes solves for the events in minutes, and day converts them to
 * seconds and adds the moon. nightShare and twilight both start from localDay, which applies the
 * zone's offset at the moment asked about. Coordinates are loaded beforehand through zonesOf,
 * readZones and parseZones; a failure at any step gives an empty table, and day then falls back to
 * its fixed times.
 */
#include "engine/effects/sky/solar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "platform/cal/calendar.h"
#include "platform/cal/zone_offset.h"
#include "platform/json/json.h"
#include "platform/log/log.h"

namespace marquo::Sky {
namespace {

constexpr double RAD = 0.017453292519943295;      // degrees to radians
constexpr double MINUTES = 229.1831180523293;     // radians to minutes of time, 4 * 180 / pi
constexpr double ZENITH = -0.014538080502496963;  // cos 90.833 degrees: the sun's centre at the
                                                  // horizon, refraction included
constexpr double SYNODIC = 29.530588853;          // days from new moon to new moon
constexpr double NEW_MOON = 2451550.09765;        // a reference new moon, Julian day

// fmod keeps the sign of its input, so one pass is not enough: -30 stays -30, then becomes 1410
// after adding 1440.
double wrapDay(double minutes) {
  return std::fmod(std::fmod(minutes, 1440) + 1440, 1440);
}

// The cosine of the angle the earth turns between solar noon and the sun reaching ZENITH. A result
// outside -1 to 1 means the sun never crosses that height, so callers must check before taking
// acos.
double hourAngleCosine(double phi, double decl) {
  return ZENITH / (std::cos(phi) * std::cos(decl)) - std::tan(phi) * std::tan(decl);
}

// The day facts and the seconds after local midnight of a moment in a zone.
struct LocalDay {
  SkyDay day;
  double seconds = 0;
};

LocalDay localDay(double atMs, std::string_view zone, const ZoneTable& table) {
  // Dropping the fraction keeps the offset in whole minutes, and the same value feeds both the
  // local clock and the day's sun times.
  const double offMin = std::trunc(cal::zoneOffset(cal::Calendar(zone), atMs) / 60000);
  const double localMs = atMs + offMin * 60000;
  return {Sky::day(localMs, offMin, zone, table), std::fmod(localMs / 1000, 86400)};
}

}  // namespace

ZoneTable parseZones(std::string_view text) {
  std::string failure;
  const std::optional<json::Value> root = json::parseValue(text, &failure);
  if (!root || !root->is_object()) {
    log::systemLog("[MarquoEngine] zones: not a JSON object" + (failure.empty() ? "" : " (" + failure + ")"),
                   log::Level::Error);
    return {};
  }
  ZoneTable table;
  table.reserve(root->size());
  for (const auto& [name, value] : root->items()) {
    // An empty list passes this check; day ignores entries with fewer than two numbers.
    const bool numbers = value.is_array() && std::all_of(value.begin(), value.end(),
                                                         [](const json::Value& v) { return v.is_number(); });
    if (!numbers) {
      // One member of the wrong shape fails the whole table.
      log::systemLog("[MarquoEngine] zones: " + name + " is not a list of numbers", log::Level::Error);
      return {};
    }
    std::vector<double>& entry = table[name];
    for (const json::Value& number : value) entry.push_back(number.get<double>());
  }
  return table;
}

ZoneTable readZones(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    log::systemLog("[MarquoEngine] zones: cannot read " + file.string(), log::Level::Error);
    return {};
  }
  return parseZones(text.str());
}

ZoneTable zonesOf(const Bundle& bundle) {
  const std::optional<std::filesystem::path> file = bundle.find("zones", "json");
  if (!file) {
    log::systemLog("[MarquoEngine] zones: no zones resource", log::Level::Error);
    return ZoneTable{};
  }
  return readZones(*file);
}

SolarPosition solar(double jd) {
  // Julian centuries since the J2000 epoch, the variable of all the polynomials below.
  const double t = (jd - 2451545) / 36525;
  const double l0 = std::fmod(280.46646 + t * (36000.76983 + 0.0003032 * t), 360);
  const double m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
  const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
  const double mr = m * RAD;
  // The equation of centre in degrees: how far the true sun runs ahead of or behind the mean sun
  // on its elliptical orbit.
  const double c = std::sin(mr) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                   std::sin(2 * mr) * (0.019993 - 0.000101 * t) + std::sin(3 * mr) * 0.000289;
  const double omega = (125.04 - 1934.136 * t) * RAD;
  const double lambda = (l0 + c - 0.00569 - 0.00478 * std::sin(omega)) * RAD;
  // The obliquity of the ecliptic, nested as degrees, minutes and seconds of arc; each division by
  // 60 moves up one unit.
  const double eps0 = 23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - 0.001813 * t))) / 60) / 60;
  const double eps = (eps0 + 0.00256 * std::cos(omega)) * RAD;
  const double decl = std::asin(std::sin(eps) * std::sin(lambda));
  const double y = std::pow(std::tan(eps / 2), 2);
  const double l0r = l0 * RAD;
  const double eq =
      MINUTES * (y * std::sin(2 * l0r) - 2 * e * std::sin(mr) + 4 * e * y * std::sin(mr) * std::cos(2 * l0r) -
                 0.5 * y * y * std::sin(4 * l0r) - 1.25 * e * e * std::sin(2 * mr));
  return {decl, eq};
}

SunTimes sunTimes(double day, double off, double lat, double lon) {
  // With off = 60 local midnight falls an hour before GMT midnight, hence the subtraction.
  const double jd0 = day + 2440587.5 - off / 1440;  // the Julian day of local midnight
  const SolarPosition at = solar(jd0 + 0.5);
  // The sun takes 4 minutes per degree of longitude. At 15 degrees east with off = 60 and eq = 0
  // this is 720 - 60 + 60 = 720.
  const double noon = wrapDay(720 - 4 * lon - at.eq + off);
  const double phi = lat * RAD;
  const double cosH = hourAngleCosine(phi, at.decl);
  // No sunrise collapses the day to zero length at noon; no sunset, below, stretches it 12 hours
  // to either side.
  if (cosH >= 1) return {noon, noon, noon, -1};
  if (cosH <= -1) return {noon - 720, noon + 720, noon, +1};
  // The hour angle as minutes: a cosine of 0 is 90 degrees, so 360 minutes on each side of noon.
  const double h = 4 * std::acos(cosH) / RAD;
  double rise = noon - h;
  double set = noon + h;

  // One refinement each, with the sun's position at the first estimate of the event. The
  // refined times are not wrapped, so a sunset after midnight stays past 1440.
  const SolarPosition atRise = solar(jd0 + rise / 1440);
  // Near the polar limit the refined position may have no crossing; the first estimate then
  // stands.
  const double cosRise = hourAngleCosine(phi, atRise.decl);
  if (std::abs(cosRise) < 1) rise = wrapDay(720 - 4 * lon - atRise.eq + off) - 4 * std::acos(cosRise) / RAD;
  const SolarPosition atSet = solar(jd0 + set / 1440);
  const double cosSet = hourAngleCosine(phi, atSet.decl);
  if (std::abs(cosSet) < 1) set = wrapDay(720 - 4 * lon - atSet.eq + off) + 4 * std::acos(cosSet) / RAD;
  return {rise, set, noon, 0};
}

SkyDay day(double wallMs, double offMin, std::optional<std::string_view> zone, const ZoneTable& table) {
  // floor, not truncation, so that moments before 1970 fall in the right day.
  const double dayNum = std::floor(wallMs / 86400000);
  const std::vector<double>* entry = nullptr;
  if (zone && !table.empty()) {
    const auto found = table.find(*zone);
    if (found != table.end() && found->second.size() >= 2) entry = &found->second;
  }
  // The moon's age in days at local noon of that day.
  const double age =
      std::fmod(std::fmod((720 - offMin) / 1440 + 2440587.5 + dayNum - NEW_MOON, SYNODIC) + SYNODIC, SYNODIC);
  // Age 0 is new and about 14.77 days is full, so the lit part grows only in the first half of the
  // cycle.
  const bool waxing = age < SYNODIC / 2;

  SkyDay result;
  if (entry != nullptr) {
    const double lat = (*entry)[0];
    const SunTimes times = sunTimes(dayNum, offMin, lat, (*entry)[1]);
    result.rise = times.rise * 60;
    result.set = times.set * 60;
    result.noon = times.noon * 60;
    result.polar = times.polar;
    result.right = waxing != (lat < 0);  // south of the equator the moon is seen upside down
  } else {
    result.rise = 21600;
    result.set = 64800;
    result.noon = 43200;
    result.polar = 0;
    result.right = waxing;
  }
  // Age 0 gives 0, a quarter of the cycle 0.5 and half of it 1. Slivers under 2 percent become
  // exactly 0, for which moonKind draws nothing.
  const double lit = (1 - std::cos(age * 2 * std::numbers::pi / SYNODIC)) / 2;
  result.moon = lit < 0.02 ? 0 : lit;
  return result;
}

double nightShare(double atMs, std::string_view zone, const ZoneTable& table) {
  const LocalDay local = localDay(atMs, zone, table);
  const SkyDay& d = local.day;
  if (d.polar < 0) return 1;
  if (d.polar > 0) return 0;
  const double s = local.seconds;
  // Seconds before sunrise in the morning half, after sunset in the evening half.
  const double x = s < d.noon ? d.rise - s : s - d.set;
  // x counts seconds into the dark side of the nearer event: 594 gives 0, 600 gives 0.5 and 606
  // gives 1. Daylight makes x negative and clamps to 0.
  return std::clamp((x / 60 - 10) * 60 / 12 + 0.5, 0.0, 1.0);
}

std::optional<std::string_view> twilight(double atMs, std::string_view zone, const ZoneTable& table) {
  const LocalDay local = localDay(atMs, zone, table);
  const SkyDay& d = local.day;
  // The polar rise and set are placeholders around noon, not real events, so they must not be
  // tested.
  if (d.polar != 0) return std::nullopt;
  const double fromRise = (local.seconds - d.rise) / 60;
  // The ranges include their start and exclude their end: a 06:00 sunrise gives morning from 05:50
  // until just before 06:30. On a very short day where both ranges match, morning wins because it
  // is tested first.
  if (fromRise >= -10 && fromRise < 30) return "morning";
  const double fromSet = (local.seconds - d.set) / 60;
  if (fromSet >= -25 && fromSet < 15) return "dusk";
  return std::nullopt;
}

}  // namespace marquo::Sky

namespace marquo {

double skyNightShare(double atMs, std::string_view zone, const Sky::ZoneTable& table) {
  return Sky::nightShare(atMs, zone, table);
}

}  // namespace marquo
