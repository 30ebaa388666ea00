/*
 * Reads the day-count texts in steps that may each give nothing: read finds and opens the file,
 * and parse checks its shape. load turns such a failure into an empty table and then supplies
 * English if it is lacking, so its callers need no failure path.
 */
#include "engine/content/strings.h"

#include <fstream>
#include <sstream>

#include "platform/json/json.h"

namespace marquo::Strings {
namespace {

Templates builtInEnglish() {
  return {{"days_one", "{{count}} day"}, {"days_other", "{{count}} days"}, {"unit", "{{n}}d "}};
}

std::optional<Table> read(const Bundle& bundle) {
  const std::optional<std::filesystem::path> file = bundle.find("strings", "json");
  if (!file) return std::nullopt;
  std::ifstream stream(*file, std::ios::binary);
  if (!stream) return std::nullopt;
  std::ostringstream text;
  text << stream.rdbuf();
  return parse(text.str());
}

}  // namespace

std::optional<Table> parse(std::string_view text) {
  const std::optional<json::Value> value = json::parseValue(text);
  if (!value || !value->is_object()) return std::nullopt;
  Table table;
  for (const auto& [lang, templates] : value->items()) {
    if (!templates.is_object()) return std::nullopt;
    Templates& entry = table[lang];
    for (const auto& [key, words] : templates.items()) {
      if (!words.is_string()) return std::nullopt;
      entry[key] = words.get<std::string>();
    }
  }
  return table;
}

Table load(const Bundle& bundle) {
  Table table = read(bundle).value_or(Table{});
  // A parsed file without "en" keeps its other languages and gains this entry; an "en" that is
  // present stays, even as an empty object.
  if (!table.contains("en")) table["en"] = builtInEnglish();
  return table;
}

}  // namespace marquo::Strings
