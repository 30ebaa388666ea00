#pragma once
// The city table: every row of the "cities.tsv" resource that has the table's form, in the
// file's order (largest cities first), with the searches the location row and the weather's
// place names need. Built once and then only read; main thread.
//
// The file is UTF-8, one city a line ended by LF, empty lines skipped. A line holds exactly nine
// fields separated by TAB, taken as they stand: the English, Korean, Japanese, German and
// Spanish names, the region, the country code, the latitude and the longitude. The two numbers
// are plain decimals with nothing around them ("37.5", not " 37.5" or "126.9\r"). Any other line
// is skipped.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "saver/where/where_city.h"

namespace marquo {

class CityTable {
 public:
  CityTable() = default;

  // The table of a file's text; `skipped` (when given) counts the lines left out.
  static CityTable fromText(std::string_view text, std::size_t* skipped = nullptr);

  const std::vector<WhereCity>& cities() const { return mCities; }

  // Cities one of whose names starts with the typed text, then cities one of whose names
  // contains it, each in table order, `limit` in all. The text loses its spaces and tabs at
  // either end; it and the names are compared folded (case, accents and width ignored).
  // Regions and countries are not searched. An empty text finds nothing.
  std::vector<WhereCity> search(std::string_view text, std::size_t limit = 8) const;

  // The city closest to a position (on a flat map scaled by the cosine of the latitude, with
  // no wrap at ±180°); the earlier row wins a tie. Nothing for an empty table.
  std::optional<WhereCity> nearest(double lat, double lon) const;

  // The weather endpoint's English place label ("Seoul, KR" or "Name (detail), Region, KR") in
  // the language `lang`: the first city of the label's country whose English name folds like the
  // label's name gives its name in that language; any other label comes back unchanged.
  std::string localized(std::string_view label, std::string_view lang) const;

 private:
  std::vector<WhereCity> mCities;
  // The five names of each city folded for searching, empty where the name is empty.
  std::vector<std::array<std::string, 5>> mFolded;
};

}  // namespace marquo
