#pragma once
// The cities of the GeoNames data that the system's geonames library carries: each with its
// GeoNames id (the key of its translated names in the library's message catalogues), English
// name, region, country code, position and population, in the library's order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marquo::cities {

struct SourceCity {
  std::string id;       // GeoNames id, decimal digits
  std::string name;     // English name
  std::string region;   // first-level administrative division, English
  std::string country;  // ISO 3166 two-letter code
  double lat = 0;
  double lon = 0;
  std::uint64_t population = 0;
};

// Every city of the library, or nothing (with the reason in `error`) when a record does not
// have the form this reader knows.
std::optional<std::vector<SourceCity>> readGeonames(std::string& error);

}  // namespace marquo::cities
