/*
 * Reduces the user's first preferred language to one of five supported codes, or English.
 */
#include <array>
#include <string_view>

#include "platform/cal/user_settings.h"
#include "saver/words/words.h"

namespace marquo::Words {

std::string lang() {
  static constexpr std::array<std::string_view, 5> SPOKEN{"ko", "en", "ja", "de", "es"};
  const std::vector<std::string> languages = cal::user().languages;
  if (languages.empty()) return "en";
  // "ko-KR" gives "ko"; "fr-FR" gives "en", even when a supported language comes second.
  const std::string first = languages.front().substr(0, 2);
  for (std::string_view spoken : SPOKEN) {
    if (first == spoken) return first;
  }
  return "en";
}

}  // namespace marquo::Words
