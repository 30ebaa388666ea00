/*
 * Chooses the installer's language set and builds the web control address; `now` feeds the
 * environment and user settings to `pick` once and keeps the result.
 */
#include "installer/words/words.h"

#include <cstdlib>

#include "platform/cal/user_settings.h"

#ifndef MARQUO_WEB_HOST
#error "MARQUO_WEB_HOST names the host of the web control pages"
#endif

namespace marquo::installer {

const Words& Words::pick(std::optional<std::string_view> marquoLang,
                         const std::vector<std::string>& preferredLanguages) {
  std::string key = "en";
  if (marquoLang) {
    key = std::string(*marquoLang);
  } else if (!preferredLanguages.empty()) {
    // Later preferences aren't consulted: {"fr-FR", "de-DE"} gives "fr", which has no set, and so
    // English.
    key = preferredLanguages.front().substr(0, 2);
  }
  const auto& sets = all();
  const auto found = sets.find(key);
  return found == sets.end() ? sets.at("en") : found->second;
}

const Words& Words::now() {
  static const Words& chosen = []() -> const Words& {
    const char* marquoLang = std::getenv("MARQUO_LANG");
    return pick(marquoLang == nullptr ? std::nullopt : std::optional<std::string_view>(marquoLang),
                cal::user().languages);
  }();
  return chosen;
}

std::string Words::web() {
  return std::string(MARQUO_WEB_HOST) + "/apps/marquo/web";
}

}  // namespace marquo::installer
