/*
 * Parses the tab-separated city text into rows and answers searches over them by linear scan. Each
 * accepted row goes into two parallel vectors, the city as written and its names folded, so that
 * one index reaches both and a query is folded just once per search. Table order carries meaning:
 * it ranks search hits and breaks ties.
 */
#include "saver/where/city_table.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "platform/unicode/text.h"

namespace marquo {
namespace {

// Names take fields 0 to 4, then region 5, country 6, latitude 7 and longitude 8.
constexpr std::size_t FIELDS = 9;

// A decimal number that is the whole field: no space, sign other than a leading minus, or
// other character around it.
std::optional<double> strictNumber(std::string_view field) {
  if (field.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // Parsing stops at the first character it can't use, so "126.9\r" ends before the field does and
  // is refused. The finite check is needed because from_chars also accepts "inf" and "nan".
  if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Empty pieces are kept, so n separators give n + 1 pieces: "a\t\tb" gives "a", "" and "b".
// Dropping them would shift the later fields of a row with a missing name. The pieces point into
// the given text.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

std::optional<WhereCity> row(std::string_view line) {
  const std::vector<std::string_view> fields = split(line, '\t');
  // The English name is required because other languages fall back to it.
  if (fields.size() != FIELDS || fields[0].empty()) return std::nullopt;
  const auto lat = strictNumber(fields[7]);
  const auto lon = strictNumber(fields[8]);
  if (!lat || !lon) return std::nullopt;
  WhereCity city;
  for (std::size_t index = 0; index < city.names.size(); ++index)
    city.names[index] = std::string(fields[index]);
  city.region = std::string(fields[5]);
  city.country = std::string(fields[6]);
  city.lat = *lat;
  city.lon = *lon;
  return city;
}

}  // namespace

CityTable CityTable::fromText(std::string_view text, std::size_t* skipped) {
  CityTable table;
  std::size_t left = 0;
  for (std::string_view line : split(text, '\n')) {
    if (line.empty()) continue;
    std::optional<WhereCity> city = row(line);
    if (!city) {
      ++left;
      continue;
    }
    std::array<std::string, 5> folded;
    for (std::size_t index = 0; index < folded.size(); ++index) {
      if (!city->names[index].empty()) folded[index] = unicode::searchFolded(city->names[index]);
    }
    // Both vectors grow together; pushing to one alone would pair cities with other cities' names.
    table.mCities.push_back(std::move(*city));
    table.mFolded.push_back(std::move(folded));
  }
  if (skipped != nullptr) *skipped = left;
  return table;
}

std::vector<WhereCity> CityTable::search(std::string_view text, std::size_t limit) const {
  const std::string query = unicode::searchFolded(unicode::trim(text, unicode::Trim::Horizontal));
  std::vector<WhereCity> prefixHits;
  std::vector<WhereCity> containsHits;
  if (query.empty() || limit == 0) return prefixHits;
  for (std::size_t index = 0; index < mCities.size(); ++index) {
    bool prefix = false;
    bool contains = false;
    for (const std::string& name : mFolded[index]) {
      if (name.empty()) continue;
      prefix = prefix || name.starts_with(query);
      contains = contains || name.find(query) != std::string::npos;
    }
    if (prefix) {
      prefixHits.push_back(mCities[index]);
      // Stopping early is right here because prefix hits come first in the result, so a full list
      // leaves no room for the others. With limit 8 and 3 prefix hits, up to 5 of the others
      // follow.
      if (prefixHits.size() == limit) break;
    } else if (contains && containsHits.size() < limit) {
      containsHits.push_back(mCities[index]);
    }
  }
  for (WhereCity& city : containsHits) {
    if (prefixHits.size() == limit) break;
    prefixHits.push_back(std::move(city));
  }
  return prefixHits;
}

std::optional<WhereCity> CityTable::nearest(double lat, double lon) const {
  // A degree of longitude shrinks with latitude: at 60° the cosine is 0.5, so 2° east counts as
  // much as 1° north.
  const double scale = std::cos(lat * std::numbers::pi / 180);
  std::optional<std::size_t> best;
  double bestDistance = 0;
  for (std::size_t index = 0; index < mCities.size(); ++index) {
    const double north = mCities[index].lat - lat;
    const double east = (mCities[index].lon - lon) * scale;
    const double distance = north * north + east * east;
    // Squared distances order the same as distances, so no root is taken. The strict comparison
    // keeps the earlier row on a tie.
    if (!best || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  if (!best) return std::nullopt;
  return mCities[*best];
}

std::string CityTable::localized(std::string_view label, std::string_view lang) const {
  // Parts are separated by ", "; a comma without a space stays inside its part.
  std::string_view first = label;
  std::string_view country = label;
  if (const std::size_t firstEnd = label.find(", "); firstEnd != std::string_view::npos) {
    first = label.substr(0, firstEnd);
    // The last separator starts the country: "Name (detail), Region, KR" gives first "Name
    // (detail)" and country "KR", and the region is ignored.
    country = label.substr(label.rfind(", ") + 2);
  }
  // Cuts a bracketed detail, leaving "Name"; without " (" the whole part is kept.
  const std::string name = unicode::searchFolded(first.substr(0, first.find(" (")));
  for (std::size_t index = 0; index < mCities.size(); ++index) {
    if (mCities[index].country == country && mFolded[index][0] == name) return mCities[index].name(lang);
  }
  return std::string(label);
}

}  // namespace marquo
