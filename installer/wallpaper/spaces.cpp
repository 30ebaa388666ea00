/*
 * Turns the macOS Spaces preferences into pairs of a Space's uuid and a display id, the list that
 * `store` needs to write wallpaper entries per Space. `spaces` loads and parses the file under the
 * home folder, then hands the parsed value to `spacesIn`, which walks monitors and their Spaces. A
 * missing home, file or key ends in an empty list, and `storeIn` then leaves the store as it is.
 */
#include <fstream>
#include <iterator>

#include "installer/install/install.h"
#include "installer/wallpaper/placement.h"
#include "platform/log/log.h"
#include "platform/plist/property_list.h"

namespace marquo::installer::Wallpaper {
namespace {

// A missing key or a value of another type turns the rest of the chain into null, so callers need
// one check.
const plist::Array* monitorsIn(const plist::Value& preferences) {
  const auto* root = preferences.as<plist::Dictionary>();
  const auto* configuration = root ? root->findDictionary("SpacesDisplayConfiguration") : nullptr;
  const auto* management = configuration ? configuration->findDictionary("Management Data") : nullptr;
  const plist::Value* monitors = management ? management->find("Monitors") : nullptr;
  return monitors ? monitors->as<plist::Array>() : nullptr;
}

const std::string* textAt(const plist::Dictionary& dictionary, std::string_view key) {
  const plist::Value* value = dictionary.find(key);
  return value ? value->as<std::string>() : nullptr;
}

// The displays a monitor's Spaces are shown on.
std::vector<std::string> displaysOf(const plist::Dictionary& monitor, std::size_t kept,
                                    const std::vector<std::string>& ids) {
  const std::string* identifier = textAt(monitor, "Display Identifier");
  if (!identifier || identifier->empty()) return {};
  if (*identifier != "Main") return {*identifier};
  // With one kept monitor, "Main" stands for all displays: ids {A, B} pair each of its Spaces with
  // A and with B. With two or more, it means the first id alone, so the order of `ids` matters.
  if (kept == 1) return ids;
  if (ids.empty()) return {};
  return {ids.front()};
}

}  // namespace

std::vector<Pair> spacesIn(const plist::Value& preferences, const std::vector<std::string>& ids) {
  const plist::Array* monitors = monitorsIn(preferences);
  if (!monitors) return {};
  // Collected before any pair is made, because `displaysOf` needs the final count to read "Main".
  std::vector<const plist::Dictionary*> kept;
  for (const plist::Value& value : *monitors) {
    const auto* monitor = value.as<plist::Dictionary>();
    if (monitor && monitor->contains("Spaces")) kept.push_back(monitor);
  }
  std::vector<Pair> pairs;
  for (const plist::Dictionary* monitor : kept) {
    const std::vector<std::string> shownOn = displaysOf(*monitor, kept.size(), ids);
    const plist::Value* listed = monitor->find("Spaces");
    // `contains` proved the key exists, not that its value is an array.
    const auto* list = listed->as<plist::Array>();
    if (!list) continue;
    for (const plist::Value& value : *list) {
      const auto* space = value.as<plist::Dictionary>();
      const plist::Value* type = space ? space->find("type") : nullptr;
      const auto* kind = type ? type->as<std::int64_t>() : nullptr;
      // A type that is absent, not an integer or not 0 skips the Space.
      if (!kind || *kind != 0) continue;
      // A Space without an identifier would put an entry under "" into the store.
      const std::string* uuid = textAt(*space, "uuid");
      if (!uuid || uuid->empty()) continue;
      for (const std::string& display : shownOn)
        if (!display.empty()) pairs.push_back({*uuid, display});
    }
  }
  return pairs;
}

std::vector<Pair> spaces(const std::vector<std::string>& ids) {
  const std::filesystem::path home = Install::home();
  if (home.empty()) return {};
  const std::filesystem::path file = home / "Library/Preferences/com.apple.spaces.plist";
  std::ifstream stream(file, std::ios::binary);
  // An absent file is passed over silently; one that doesn't parse is logged below.
  if (!stream) return {};
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                                        std::istreambuf_iterator<char>()};
  const auto preferences = plist::read(bytes);
  if (!preferences) {
    log::systemLog("Marquo wallpaper: " + file.string() + " is no property list; no Spaces read",
                   log::Level::Error);
    return {};
  }
  return spacesIn(*preferences, ids);
}

}  // namespace marquo::installer::Wallpaper
