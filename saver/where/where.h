#pragma once
// Where the user is, for the weather client and the options window's location row: the city
// picked by hand (kept among the screen-saver defaults under "city"), the position fix the
// location application leaves in the location file, the weather endpoint's query made from
// either, and the city table with its searches.
//
// Main thread only. The pick and the location file are read afresh on every call; the table is
// read from the plug-in bundle's "cities.tsv" once and kept. Every failure reads as absence: no
// table gives an empty one, an unreadable or malformed location file gives no fix and no
// refusal, an undecodable pick gives no pick. Functions that take a store use the one given,
// the others the link's defaults (`Link::defaults`).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/store.h"
#include "saver/where/city_table.h"
#include "saver/where/where_city.h"
#include "saver/where/where_pick.h"

namespace marquo::Where {

using Pick = WherePick;
using City = WhereCity;

// A position fix in degrees.
struct Fix {
  double lat = 0;
  double lon = 0;

  bool operator==(const Fix&) const = default;
};

// The picked city: the defaults are synchronised, then "city" decoded; nothing when it is
// absent or does not decode.
std::optional<Pick> pick();
std::optional<Pick> pick(defaults::Store& store);
// Stores the pick, or removes "city" for none, and synchronises the defaults. False when the
// store refused the write.
bool setPick(const std::optional<Pick>& pick);
bool setPick(defaults::Store& store, const std::optional<Pick>& pick);

// The location file's path; nothing when no home folder is known.
std::optional<std::filesystem::path> file();
// The fix in the location file: both "lat" and "lon" numbers of a JSON object; nothing for no
// file, bad JSON, another value or a key missing or not a number.
std::optional<Fix> found();
// The file's "denied" when it is a Bool; false in every other case.
bool denied();

// The weather endpoint's query for the picked city, else for the file's fix:
// "lat=%.1f&lon=%.1f" with a point and a kept minus sign ("-0.0") whatever the locale;
// nothing when neither is known.
std::optional<std::string> query();
std::optional<std::string> query(defaults::Store& store);

// x × 10 taken to the nearest integer, halves away from zero, divided by 10.
double tenth(double x);

// The plug-in bundle's city table, read on first use.
const CityTable& table();
const std::vector<City>& cities();
// `CityTable::search`, `nearest` and `localized` on that table, in the interface language.
std::vector<City> search(std::string_view text, std::size_t limit = 8);
std::optional<City> nearest(double lat, double lon);
std::string localized(std::string_view label);

}  // namespace marquo::Where
