/*
 * Turns source cities and catalogues of translated names into the text of the city table.
 * makeTable orders the cities, counts and drops those that cannot form a row, and joins the fields
 * of the rest, with small helpers judging and formatting them.
 */
#include "tools/cities/city_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace marquo::cities {
namespace {

bool fitsField(std::string_view text) {
  return text.find_first_of("\t\r\n") == std::string_view::npos;
}

// to_chars ignores the locale, so the decimal sign is always a point, and its shortest form of a
// double fits well within 32 characters.
std::string number(double value) {
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

bool usable(const SourceCity& city) {
  return !city.name.empty() && fitsField(city.name) && fitsField(city.region) && fitsField(city.country) &&
         !city.country.empty() && std::isfinite(city.lat) && std::isfinite(city.lon) &&
         std::fabs(city.lat) <= 90 && std::fabs(city.lon) <= 180;
}

// The city's name in one translated language: empty when there is none, when it equals the
// English name, or when it could not stand in a field.
std::string translated(const Catalogue& catalogue, const SourceCity& city) {
  const auto found = catalogue.find(city.id);
  if (found == catalogue.end() || found->second == city.name || !fitsField(found->second)) return {};
  return found->second;
}

}  // namespace

Table makeTable(std::vector<SourceCity> cities, const Translations& translations) {
  // Stable, so cities of equal population keep their source order.
  std::stable_sort(cities.begin(), cities.end(),
                   [](const SourceCity& a, const SourceCity& b) { return a.population > b.population; });
  Table table;
  for (const SourceCity& city : cities) {
    if (!usable(city)) {
      ++table.skipped;
      continue;
    }
    table.text += city.name;
    // An empty name still gets its TAB, which keeps the later fields in their columns.
    for (const Catalogue& catalogue : translations) table.text += '\t' + translated(catalogue, city);
    table.text +=
        '\t' + city.region + '\t' + city.country + '\t' + number(city.lat) + '\t' + number(city.lon) + '\n';
    ++table.rows;
  }
  return table;
}

}  // namespace marquo::cities
