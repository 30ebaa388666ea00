#pragma once
// The city table the screen saver reads: one city a line, nine fields separated by TAB
// (English, Korean, Japanese, German and Spanish names, region, country code, latitude,
// longitude), lines ended by LF, largest cities first. A translated name equal to the English
// one is left empty; positions are written in the shortest decimal form that reads back to the
// same number.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "tools/cities/geonames_source.h"
#include "tools/cities/mo_catalog.h"

namespace marquo::cities {

// The catalogues of the four translated languages, in table order: Korean, Japanese, German,
// Spanish. Each maps a GeoNames id to the city's name in that language.
using Translations = std::array<Catalogue, 4>;

struct Table {
  std::string text;
  std::size_t rows = 0;
  std::size_t skipped = 0;  // cities left out: no name, a TAB or line break in a field, a bad position
};

Table makeTable(std::vector<SourceCity> cities, const Translations& translations);

}  // namespace marquo::cities
