/*
 * Loads per-font bit sets of drawable syllables and answers lookups in them. Where there is no
 * data, the answer leans towards "drawn".
 */
#include "engine/text/hangul_drawn.h"

#include <fstream>
#include <sstream>

#include "platform/json/base64.h"
#include "platform/json/json.h"
#include "platform/log/log.h"

namespace marquo::HangulDrawn {

Sets load(const Bundle& bundle) {
  auto path = bundle.find("hangulDrawn", "json");
  if (!path) {
    log::systemLog("[MarquoEngine] hangulDrawn.json is missing: every syllable counts as drawn",
                   log::Level::Error);
    return {};
  }
  std::ifstream file(*path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  if (!file) {
    log::systemLog("[MarquoEngine] hangulDrawn.json could not be read", log::Level::Error);
    return {};
  }
  return parse(text.str());
}

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  return json::decodeBase64(text);
}

Sets parse(std::string_view text) {
  const std::optional<json::Value> value = json::parseValue(text);
  if (!value || !value->is_object()) return {};
  Sets sets;
  for (const auto& [key, entry] : value->items()) {
    // One entry that is not a string discards the sets already gathered, whereas bad Base64 below
    // loses only its own entry.
    if (!entry.is_string()) return {};
    if (auto bytes = decodeBase64(entry.get<std::string>())) sets.emplace(key, std::move(*bytes));
  }
  return sets;
}

bool draws(const std::vector<std::uint8_t>& set, char32_t syllable) {
  if (syllable < 0xAC00 || syllable > 0xD7A3) return true;
  std::size_t k = syllable - 0xAC00;
  // Keeps the index below inside a short or empty set.
  if (k / 8 >= set.size()) return true;
  // For U+AC0A, k is 10, so this reads bit 2 of byte 1.
  return (set[k / 8] >> (k % 8)) & 1;
}

}  // namespace marquo::HangulDrawn
