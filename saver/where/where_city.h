#pragma once
// One row of the city table: a city's names in the five interface languages, its region and
// country, and where it lies.
#include <array>
#include <string>
#include <string_view>

namespace marquo {

struct WhereCity {
  // English, Korean, Japanese, German and Spanish, in this order; only English is never empty.
  std::array<std::string, 5> names;
  std::string region;   // the region or state, in English
  std::string country;  // the country code, as the weather endpoint ends its place labels with
  double lat = 0;       // degrees
  double lon = 0;       // degrees

  // The name in the interface language (`Words::lang`), or English when the table has none
  // in that language.
  std::string name() const;
  // The same for a given two-letter language; an unknown language reads as English.
  const std::string& name(std::string_view lang) const;
  // "name, region, country" with the name in the interface language, leaving out a region equal
  // to the English name and any empty part.
  std::string full() const;
  std::string full(std::string_view lang) const;

  bool operator==(const WhereCity&) const = default;
};

}  // namespace marquo
