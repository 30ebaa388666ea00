/*
 * Chooses a city's name by language, with English as the fallback, and builds its full label from
 * name, region and country.
 */
#include "saver/where/where_city.h"

#include "saver/words/words.h"

namespace marquo {
namespace {

// Same order as the names array, since the index found here selects the name.
constexpr std::array<std::string_view, 5> LANGUAGES{"en", "ko", "ja", "de", "es"};

std::size_t languageIndex(std::string_view lang) {
  for (std::size_t index = 0; index < LANGUAGES.size(); ++index) {
    if (LANGUAGES[index] == lang) return index;
  }
  return 0;
}

}  // namespace

std::string WhereCity::name() const {
  return name(Words::lang());
}

const std::string& WhereCity::name(std::string_view lang) const {
  const std::string& translated = names[languageIndex(lang)];
  return translated.empty() ? names[0] : translated;
}

std::string WhereCity::full() const {
  return full(Words::lang());
}

std::string WhereCity::full(std::string_view lang) const {
  std::string text = name(lang);
  // A region that repeats the English name is skipped: "New York", "New York", "US" gives "New
  // York, US".
  for (const std::string* part : {region == names[0] ? nullptr : &region, &country}) {
    if (part == nullptr || part->empty()) continue;
    if (!text.empty()) text += ", ";
    text += *part;
  }
  return text;
}

}  // namespace marquo
