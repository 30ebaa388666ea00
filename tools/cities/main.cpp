// marquo-cities: writes the screen saver's city table ("cities.tsv") from the GeoNames data of
// the system's geonames library and its message catalogues, and the data's credit and licence
// beside it.
//
//   marquo-cities --locale DIR --copyright FILE --out TABLE --credit FILE
//
// DIR holds "<lang>/LC_MESSAGES/geonames.mo" for ko, ja, de and es; FILE is the data package's
// Debian copyright file, whose CC-BY-4.0 licence text goes into the credit file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "tools/cities/city_table.h"
#include "tools/cities/geonames_source.h"
#include "tools/cities/mo_catalog.h"

namespace {

using namespace marquo::cities;

constexpr const char* LANGUAGES[] = {"ko", "ja", "de", "es"};

int fail(const std::string& message) {
  std::fprintf(stderr, "marquo-cities: %s\n", message.c_str());
  return 1;
}

// The licence paragraph "License: CC-BY-4.0" of a Debian copyright file, unindented, with its
// " ." lines as empty lines.
std::optional<std::string> licenceText(const std::filesystem::path& copyright) {
  std::ifstream in(copyright);
  if (!in) return std::nullopt;
  std::string line;
  std::string text;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside) {
      inside = line == "License: CC-BY-4.0";
      continue;
    }
    if (line.empty() || (line[0] != ' ' && line[0] != '\t')) {
      // A "License:" line of a files paragraph names the licence without its text.
      if (!text.empty()) break;
      inside = line == "License: CC-BY-4.0";
      continue;
    }
    const std::string body = line.substr(1);
    text += (body == "." ? "" : body) + "\n";
  }
  if (text.empty()) return std::nullopt;
  return text;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int index = 1; index + 1 < argc; index += 2) options[argv[index]] = argv[index + 1];
  for (const char* name : {"--locale", "--copyright", "--out", "--credit"}) {
    if (!options.contains(name)) return fail(std::string("missing ") + name);
  }
  Translations translations;
  for (std::size_t index = 0; index < translations.size(); ++index) {
    const std::filesystem::path file =
        std::filesystem::path(options["--locale"]) / LANGUAGES[index] / "LC_MESSAGES" / "geonames.mo";
    std::string error;
    auto catalogue = readCatalogue(file, error);
    if (!catalogue) return fail(error);
    translations[index] = std::move(*catalogue);
  }
  std::string error;
  auto cities = readGeonames(error);
  if (!cities) return fail(error);
  const auto licence = licenceText(options["--copyright"]);
  if (!licence) return fail("no CC-BY-4.0 licence text in " + options["--copyright"]);

  const Table table = makeTable(std::move(*cities), translations);
  if (table.rows == 0) return fail("no usable city");
  const std::string credit =
      "City names and positions: GeoNames (https://www.geonames.org), CC BY 4.0.\n"
      "Taken from the data of the geonames library as the system ships it; the names are unchanged,\n"
      "the table keeps " +
      std::to_string(table.rows) + " cities, largest first.\n\n" + *licence;
  if (!writeFile(options["--out"], table.text)) return fail("cannot write " + options["--out"]);
  if (!writeFile(options["--credit"], credit)) return fail("cannot write " + options["--credit"]);
  std::printf("marquo-cities: %zu cities written, %zu left out\n", table.rows, table.skipped);
  return 0;
}
