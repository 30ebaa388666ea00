/*
 * Fills the options that follow the user's settings, and overwrites four sizes for desktop
 * pictures.
 */
#include "engine/content/sign_options.h"

#include "platform/cal/user_settings.h"

namespace marquo {

SignOptions::SignOptions() {
  const cal::UserSettings user = cal::user();
  lang = user.languages.empty() ? "en" : user.languages.front();
  const std::optional<std::string> hours = cal::bestPattern("j", user.locale);
  // When no pattern is found this gives false, replacing the field's initial true.
  h24 = hours && hours->find('H') != std::string::npos;
  timeZone = user.zone;
}

void SignOptions::desk() {
  deskRows = 210;
  clockScale = 0.65;
  fxScale = 0.6;
  planeScale = 2.2;
}

}  // namespace marquo
