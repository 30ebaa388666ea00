/*
 * Works out the user's languages, locale, region, time zone and home folder from the environment,
 * ICU and the account database, and finds date patterns for a locale. user() gives the installed
 * override if there is one, and otherwise reads everything afresh on each call. UserOverride swaps
 * the override in and puts the previous one back when destroyed, under the lock that user() also
 * takes. Locale names pass through bareName before ICU turns them into tags or regions.
 */
#include "platform/cal/user_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <pwd.h>
#include <unistd.h>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "platform/log/log.h"

namespace marquo::cal {
namespace {

// Guards gOverride, which user() may read while another thread installs or ends an override.
std::mutex gOverrideLock;
std::optional<UserSettings> gOverride;

// An unset variable and an empty one both read as an empty string.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The order of the names is their precedence; a variable set to nothing falls through to the next.
std::string firstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::string value = variable(name);
    if (!value.empty()) return value;
  }
  return {};
}

// "de_DE.UTF-8@euro" without its codeset and modifier.
std::string bareName(std::string_view name) {
  // With neither sign present, find_first_of gives npos and substr keeps the whole name.
  const std::size_t cut = name.find_first_of(".@");
  return std::string(name.substr(0, cut));
}

// The ICU locale of a locale identifier or language tag; nothing when ICU cannot make a usable
// locale of it (a language subtag of more than eight letters, for instance), since ICU's
// formatters must never be handed a bogus locale.
std::optional<icu::Locale> localeFor(std::string_view identifier) {
  const std::string text(identifier);
  // A hyphen suggests a language tag, so that reading is tried first; if it fails, the text is
  // still read as a locale identifier.
  if (text.find('-') != std::string::npos) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale tagged = icu::Locale::forLanguageTag(text, status);
    if (U_SUCCESS(status) && !tagged.isBogus()) return tagged;
  }
  icu::Locale named(text.c_str());
  if (named.isBogus()) return std::nullopt;
  return named;
}

std::string hostZone() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  std::string id;
  icu::UnicodeString name;
  if (zone) zone->getID(name);
  name.toUTF8String(id);
  // ICU names a zone it cannot identify "Etc/Unknown", which is replaced here by UTC.
  if (id.empty() || id == "Etc/Unknown") return "UTC";
  return id;
}

// The home folder of the account running the process, from the user account database.
std::string accountHomeFolder() {
  // sysconf may give -1 when there is no fixed limit, so a size of 16384 stands in.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  for (;;) {
    const int failure = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit. The buffer doubles and the call repeats until it has
    // reached 1 MiB; after that ERANGE is logged like any other failure.
    if (failure == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (failure != 0) {
      log::systemLog(std::string("[MarquoEngine] getpwuid_r failed: ") + std::strerror(failure),
                     log::Level::Error);
      return {};
    }
    break;
  }
  // A missing account is not an error for getpwuid_r: it returns 0 and leaves `found` null. A
  // folder that is not an absolute path is refused as well.
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') return {};
  return found->pw_dir;
}

}  // namespace

std::optional<std::string> regionOf(std::string_view localeName) {
  const std::string bare = bareName(localeName);
  // "C" and "POSIX" name no country. "de_DE.UTF-8" is cut to "de_DE" and gives "DE".
  if (bare.empty() || bare == "C" || bare == "POSIX") return std::nullopt;
  const std::string country = icu::Locale(bare.c_str()).getCountry();
  if (country.empty()) return std::nullopt;
  return country;
}

std::optional<std::string> languageTag(std::string_view localeName) {
  const std::string bare = bareName(localeName);
  if (bare.empty() || bare == "C" || bare == "POSIX") return std::nullopt;
  const icu::Locale locale(bare.c_str());
  if (locale.isBogus()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const std::string tag = locale.toLanguageTag<std::string>(status);
  // "und" is the tag for an undetermined language, so it counts as none. "de_DE.UTF-8" gives
  // "de-DE".
  if (U_FAILURE(status) || tag.empty() || tag == "und") return std::nullopt;
  return tag;
}

UserSettings UserSettings::fromEnvironment() {
  UserSettings settings;
  std::vector<std::string> names;
  const std::string list = variable("LANGUAGE");
  // Splits at colons and skips empty entries. For "de:en" the ends are 2 and 5, and start then
  // becomes 6, past the size of 5, which stops the loop.
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  // Added last, so the languages listed in LANGUAGE come before the one from the locale variables.
  names.push_back(firstSet({"LC_ALL", "LC_MESSAGES", "LANG"}));
  for (const std::string& name : names) {
    const std::optional<std::string> tag = languageTag(name);
    if (!tag) continue;
    bool seen = false;
    // Compares tags rather than names, so "de_DE" and "de_DE.UTF-8" are listed once, at the
    // earlier place.
    for (const std::string& known : settings.languages) seen = seen || known == *tag;
    if (!seen) settings.languages.push_back(*tag);
  }
  // LC_ALL outranks the single category, and LANG is the fallback. The region below follows
  // LC_MEASUREMENT instead, so it can differ from the locale's.
  const std::string localeName = bareName(firstSet({"LC_ALL", "LC_TIME", "LANG"}));
  if (localeName != "C" && localeName != "POSIX") settings.locale = localeName;
  settings.zone = hostZone();
  settings.region = regionOf(firstSet({"LC_ALL", "LC_MEASUREMENT", "LANG"})).value_or("");
  settings.accountHome = accountHomeFolder();
  const std::string home = variable("HOME");
  // HOME counts only as an absolute path; otherwise the account's folder is used.
  settings.home = !home.empty() && home.front() == '/' ? home : settings.accountHome;
  return settings;
}

UserSettings user() {
  {
    // The override is copied out under the lock, which is released before the slower reading of
    // the environment.
    std::lock_guard<std::mutex> hold(gOverrideLock);
    if (gOverride) return *gOverride;
  }
  return UserSettings::fromEnvironment();
}

UserOverride::UserOverride(UserSettings settings) {
  std::lock_guard<std::mutex> hold(gOverrideLock);
  // Keeping the previous override lets them nest. They must end in reverse order, or an ended
  // override's settings could come back.
  mOuter = std::move(gOverride);
  gOverride = std::move(settings);
}

UserOverride::~UserOverride() {
  std::lock_guard<std::mutex> hold(gOverrideLock);
  gOverride = std::move(mOuter);
}

std::optional<std::string> bestPattern(std::string_view skeleton, std::string_view locale) {
  // Pattern generators are costly to make, so each thread keeps one per locale it has used.
  thread_local std::map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>, std::less<>> generators;
  // std::less<> lets the map be searched by string_view without building a string.
  auto found = generators.find(locale);
  if (found == generators.end()) {
    std::unique_ptr<icu::DateTimePatternGenerator> made;
    const std::optional<icu::Locale> icuLocale = localeFor(locale);
    if (!icuLocale) {
      log::systemLog("[MarquoEngine] no usable locale \"" + std::string(locale) + "\" for date patterns",
                     log::Level::Error);
    } else {
      UErrorCode status = U_ZERO_ERROR;
      made.reset(icu::DateTimePatternGenerator::createInstance(*icuLocale, status));
      if (U_FAILURE(status) || !made) {
        log::systemLog(std::string("[MarquoEngine] DateTimePatternGenerator::createInstance failed: ") +
                           u_errorName(status),
                       log::Level::Error);
        made.reset();
      }
    }
    // A failed generator is stored as null too, so each thread logs the failure and tries to make
    // it only once per locale.
    found = generators.emplace(std::string(locale), std::move(made)).first;
  }
  if (!found->second) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString pattern =
      found->second->getBestPattern(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                        skeleton.data(), static_cast<std::int32_t>(skeleton.size()))),
                                    status);
  // An empty pattern counts as a failure, so a returned pattern has text in it.
  if (U_FAILURE(status) || pattern.isEmpty()) return std::nullopt;
  std::string text;
  pattern.toUTF8String(text);
  return text;
}

}  // namespace marquo::cal
