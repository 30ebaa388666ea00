/*
 * Copies the cities of the geonames library into plain records. readGeonames takes them by index
 * and checks each record's form and id before keeping it. The result is all or nothing: the first
 * city that fails ends the run with a reason in `error` and no list.
 */
#include "tools/cities/geonames_source.h"

#include <geonames.h>

#include <memory>
#include <string_view>

namespace marquo::cities {
namespace {

// A record is a tuple whose first member is the GeoNames id; the library's accessors give
// the other fields.
constexpr std::string_view RECORD_TYPE = "(sssssssudd)";

// Lets unique_ptr free the city on the early returns as well.
struct CityFree {
  void operator()(GeonamesCity* city) const { geonames_city_free(city); }
};

// A missing field becomes an empty string, since building a std::string from null is undefined.
std::string text(const gchar* value) {
  return value == nullptr ? std::string() : std::string(value);
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<SourceCity>> readGeonames(std::string& error) {
  const gint count = geonames_get_n_cities();
  if (count <= 0) {
    error = "geonames_get_n_cities gave " + std::to_string(count);
    return std::nullopt;
  }
  std::vector<SourceCity> cities;
  cities.reserve(std::size_t(count));
  for (gint index = 0; index < count; ++index) {
    std::unique_ptr<GeonamesCity, CityFree> city(geonames_get_city(index));
    if (!city) {
      error = "geonames_get_city(" + std::to_string(index) + ") gave nothing";
      return std::nullopt;
    }
    // Checked before the id is read, because the calls below rely on the first member being a
    // string.
    if (RECORD_TYPE != g_variant_get_type_string(city.get())) {
      error =
          "city " + std::to_string(index) + " has the unknown form " + g_variant_get_type_string(city.get());
      return std::nullopt;
    }
    // The child is a reference of its own that must be released, and its text is copied first
    // because the string belongs to it.
    GVariant* idValue = g_variant_get_child_value(city.get(), 0);
    std::string id = text(g_variant_get_string(idValue, nullptr));
    g_variant_unref(idValue);
    if (!allDigits(id)) {
      error = "city " + std::to_string(index) + " has the id \"" + id + "\"";
      return std::nullopt;
    }
    cities.push_back(
        {std::move(id), text(geonames_city_get_name(city.get())), text(geonames_city_get_state(city.get())),
         text(geonames_city_get_country_code(city.get())), geonames_city_get_latitude(city.get()),
         geonames_city_get_longitude(city.get()), geonames_city_get_population(city.get())});
  }
  return cities;
}

}  // namespace marquo::cities
