/*
 * Resolves the user's language to a table key and looks the texts up under it. `lang()` tests its
 * candidate against `all()`, and `now()`, `say()` and `place()` then use `at()`, which throws on a
 * missing key, so a language added to `all()` must be in the other two tables as well. The single
 * labels go through `spoken()` instead, which falls back to the English text passed in.
 */
#include <map>
#include <string_view>

#include "platform/cal/user_settings.h"
#include "saver/words/word_tables.h"
#include "saver/words/words.h"

#ifndef MARQUO_WEB_HOST_NAME
#error "MARQUO_WEB_HOST_NAME names the host of the web control page"
#endif

namespace marquo::Words {
namespace {

// The entry of `lang()` in a table without English, or `fallback`.
template <typename Text>
Text spoken(const std::map<std::string, Text>& table, const Text& fallback) {
  const auto found = table.find(lang());
  return found == table.end() ? fallback : found->second;
}

}  // namespace

std::string lang() {
  const std::vector<std::string> languages = cal::user().languages;
  if (languages.empty()) return "en";
  // The setting "de-AT" gives "de". An empty or unknown first entry ends at "en"; the later
  // entries are not tried.
  const std::string first = languages.front().substr(0, 2);
  return all().contains(first) ? first : "en";
}

// `lang()` is always a key of the three tables.
const Words& now() {
  return all().at(lang());
}
const TextWords& say() {
  return textWords().at(lang());
}
const PlaceWords& place() {
  return placeWords().at(lang());
}

std::string music() {
  return spoken(musicWord(), std::string("Music"));
}
std::string weatherSound() {
  return spoken(weatherWord(), std::string("Weather sounds"));
}
std::string volume() {
  return spoken(volumeWord(), std::string("Volume"));
}
std::string realWeather() {
  return spoken(realWord(), std::string("Real weather"));
}
std::string motion() {
  return spoken(motionWord(), std::string("Text motion"));
}
std::array<std::string, 2> motions() {
  return spoken(motionNames(), std::array<std::string, 2>{"Still", "Swing"});
}

std::string code(const std::string& pairing) {
  // Counted in Unicode scalar values: a UTF-8 continuation byte starts none.
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < pairing.size(); ++at) {
    if ((static_cast<unsigned char>(pairing[at]) & 0xC0) != 0x80) starts.push_back(at);
  }
  // "ABCDEF" starts at bytes 0 to 5 and is split at byte 3; six two-byte characters would be split
  // at byte 6.
  if (starts.size() != 6) return pairing;
  return pairing.substr(0, starts[3]) + " " + pairing.substr(starts[3]);
}

std::string web() {
  return std::string(MARQUO_WEB_HOST_NAME) + "/apps/marquo/web";
}

const std::vector<EffectKey>& effectIds() {
  static const std::vector<EffectKey> ids = [] {
    std::vector<EffectKey> keys;
    // The order of `EFFECT_KEYS` carries over, and the names in `Words::effects` have to follow
    // it.
    for (const WireText<EffectKey>& entry : EFFECT_KEYS) keys.push_back(entry.value);
    return keys;
  }();
  return ids;
}

const std::vector<std::string>& swatches() {
  static const std::vector<std::string> colors{
      "#FFFFFF", "#FFF1D0", "#FAFCB4", "#C9FFD9", "#CFEFFF", "#FFD6EA", "#FF4438", "#FF7B5C", "#FF9234",
      "#FFD60A", "#FF5FA2", "#FF4FE0", "#C4FF4D", "#4DFF7A", "#3DFFD0", "#2AA8FF", "#6F8CFF", "#B08CFF"};
  return colors;
}

}  // namespace marquo::Words
