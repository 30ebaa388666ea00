/*
 * Answers where the user is from two sources, the pick in the defaults store and the fix in the
 * location file, and turns the result into a query string. The pick goes first and the file is
 * read just when there is none. City lookups go through one table that is loaded on the first call
 * and then shared. The overloads without a store pass on the link's defaults.
 */
#include "saver/where/where.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "locator/file/location_file.h"
#include "platform/unicode/text.h"
#include "saver/link/link.h"
#include "saver/words/words.h"

namespace marquo::Where {
namespace {

constexpr const char* PICK_KEY = "city";

std::optional<json::Value> fileObject() {
  const std::optional<std::filesystem::path> path = file();
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) return std::nullopt;
  std::optional<json::Value> value = json::parseValue(text.str());
  // Callers look up keys directly, which needs an object, so an array or a bare number counts as
  // no file.
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

// to_chars ignores the locale, so the decimal mark is a point: 37.56 gives "37.6" and -0.04 gives
// "-0.0". A number too long for the buffer, such as 1e100, gives "0.0".
std::string tenthText(double x) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 1);
  if (written.ec != std::errc()) return "0.0";
  return std::string(buffer, written.ptr);
}

std::string queryOf(double lat, double lon) {
  return "lat=" + tenthText(lat) + "&lon=" + tenthText(lon);
}

}  // namespace

std::optional<Pick> pick() {
  return pick(Link::defaults());
}

std::optional<Pick> pick(defaults::Store& store) {
  // Synchronised before the read, so that the pick comes from the store's current state.
  store.synchronize();
  const std::optional<defaults::Data> data = store.data(PICK_KEY);
  if (!data) return std::nullopt;
  return json::parse<Pick>(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

bool setPick(const std::optional<Pick>& pick) {
  return setPick(Link::defaults(), pick);
}

bool setPick(defaults::Store& store, const std::optional<Pick>& pick) {
  bool stored = false;
  if (pick) {
    const std::string text = json::dump(toJson(*pick));
    stored = store.set(PICK_KEY, defaults::Value(defaults::Data(text.begin(), text.end())));
  } else {
    stored = store.remove(PICK_KEY);
  }
  store.synchronize();
  // Reports the write or removal alone; the outcome of synchronising is not part of it.
  return stored;
}

std::optional<std::filesystem::path> file() {
  return LocationFile::path();
}

std::optional<Fix> found() {
  const std::optional<json::Value> object = fileObject();
  if (!object) return std::nullopt;
  const auto lat = object->find("lat");
  const auto lon = object->find("lon");
  // Presence is tested before type, since an end iterator must not be dereferenced. One bad
  // coordinate discards both.
  if (lat == object->end() || lon == object->end() || !lat->is_number() || !lon->is_number())
    return std::nullopt;
  return Fix{lat->get<double>(), lon->get<double>()};
}

bool denied() {
  const std::optional<json::Value> object = fileObject();
  if (!object) return false;
  const auto refusal = object->find("denied");
  return refusal != object->end() && refusal->is_boolean() && refusal->get<bool>();
}

std::optional<std::string> query() {
  return query(Link::defaults());
}

std::optional<std::string> query(defaults::Store& store) {
  // A pick of 37.6 and 127.0 gives "lat=37.6&lon=127.0", whatever the location file says.
  if (const std::optional<Pick> picked = pick(store)) return queryOf(picked->lat, picked->lon);
  if (const std::optional<Fix> fix = found()) return queryOf(fix->lat, fix->lon);
  return std::nullopt;
}

double tenth(double x) {
  return LocationFile::tenth(x);
}

const CityTable& table() {
  // The initialiser runs once, so a failed load is kept too: the table then stays empty until the
  // process ends.
  static const CityTable cities = [] {
    const std::optional<std::filesystem::path> path = Link::bundle().find("cities", "tsv");
    if (!path) return CityTable();
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) return CityTable();
    const std::string bytes = text.str();
    // One invalid byte sequence anywhere rejects the whole text, not just its line.
    return unicode::isValidUTF8(bytes) ? CityTable::fromText(bytes) : CityTable();
  }();
  return cities;
}

const std::vector<City>& cities() {
  return table().cities();
}

std::vector<City> search(std::string_view text, std::size_t limit) {
  return table().search(text, limit);
}

std::optional<City> nearest(double lat, double lon) {
  return table().nearest(lat, lon);
}

std::string localized(std::string_view label) {
  // The language is asked for on each call, so the kept table serves any language.
  return table().localized(label, Words::lang());
}

}  // namespace marquo::Where
