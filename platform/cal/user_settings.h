#pragma once
// What the user's machine says about language, region, time zone and home folder, and the
// locale's date patterns, backed by ICU and the user account database.
//
// `user()` reads the environment at every call unless a test holds a `UserOverride`, which
// sets every field in its place (start from `UserSettings::fromEnvironment()` to change one).
// Any thread may call `user()`; overrides are for tests, made and dropped on one thread while
// nothing else reads.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marquo::cal {

struct UserSettings {
  // Preferred languages as language tags ("de-DE", "en"), most preferred first; empty
  // when the environment names none.
  std::vector<std::string> languages;
  // The locale whose formats apply ("de_DE", "en_US"); empty for the neutral root locale.
  std::string locale;
  // The current time zone identifier ("Europe/Berlin").
  std::string zone;
  // The region (ISO 3166 country code, "US", "DE") whose units apply; empty when none is set.
  std::string region = {};
  // The home folder as the process sees it: $HOME when it is an absolute path, else the
  // account's. Empty when neither is known.
  std::string home = {};
  // The home folder of the user running the process in the user account database, whatever
  // $HOME says. Empty when the account cannot be read.
  std::string accountHome = {};

  // Reads LANGUAGE (a list separated by ":"), then the first set of LC_ALL, LC_MESSAGES
  // and LANG, for the languages; the first set of LC_ALL, LC_TIME and LANG for the locale;
  // the region of the first set of LC_ALL, LC_MEASUREMENT and LANG (the category that holds
  // the units of measure); the host's zone (TZ, else the system setting); and the two home
  // folders. "C" and "POSIX" name no language and no region.
  static UserSettings fromEnvironment();

  bool operator==(const UserSettings&) const = default;
};

// A POSIX locale name ("de_DE.UTF-8@euro") as a language tag ("de-DE"); nothing for "C",
// "POSIX" and the empty name.
std::optional<std::string> languageTag(std::string_view localeName);
// The region of a POSIX locale name ("US" for "en_US.UTF-8"); nothing when it names none.
std::optional<std::string> regionOf(std::string_view localeName);

// The settings in force.
UserSettings user();

// Sets the settings `user()` gives while it lives; overrides nest.
class UserOverride {
 public:
  explicit UserOverride(UserSettings settings);
  ~UserOverride();
  UserOverride(const UserOverride&) = delete;
  UserOverride& operator=(const UserOverride&) = delete;

 private:
  std::optional<UserSettings> mOuter;
};

// The locale's preferred date or time pattern for a template such as "j" (the preferred
// hour) or "Md" (month and day), for a locale identifier or language tag ("de", "en-GB",
// "de_DE"); nothing when the locale has none.
std::optional<std::string> bestPattern(std::string_view skeleton, std::string_view locale);

}  // namespace marquo::cal
