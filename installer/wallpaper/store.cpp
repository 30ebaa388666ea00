#include <chrono>
#include <filesystem>

#include "installer/install/install.h"
#include "installer/wallpaper/placement.h"
#include "platform/loop/loop.h"

namespace marquo::installer::Wallpaper {
namespace {

// The moment of writing: the loop's wall clock when a loop runs (tests move it), else the
// system's.
plist::Date writingTime() {
  if (!loop::hasCurrent()) return plist::Date::fromSystem(std::chrono::system_clock::now());
  const auto since = std::chrono::duration<double>(loop::current().wallSeconds());
  return plist::Date::fromSystem(std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since)));
}

plist::Dictionary dictionaryAt(const plist::Dictionary& dictionary, std::string_view key) {
  const plist::Dictionary* found = dictionary.findDictionary(key);
  return found ? *found : plist::Dictionary{};
}

const Target* targetFor(const std::vector<Target>& targets, const std::string& display) {
  for (const Target& target : targets)
    if (target.id == display) return &target;
  return nullptr;
}

}  // namespace

bool storeIn(plist::Dictionary& store, const std::vector<Target>& targets, const std::vector<Pair>& pairs,
             plist::Date now, std::vector<std::string>& lines) {
  lines.clear();
  if (pairs.empty() || targets.empty()) return false;
  plist::Dictionary* all = store.findDictionary("AllSpacesAndDisplays");
  const plist::Value* found = all ? all->find("Idle") : nullptr;
  if (!found) return false;
  const plist::Value idle = *found;

  plist::Dictionary spacesMap = dictionaryAt(store, "Spaces");
  plist::Dictionary displaysMap = dictionaryAt(store, "Displays");
  for (const Pair& pair : pairs) {
    // Empty identifiers would write "" keys and match a screen that has no identifier.
    if (pair.space.empty() || pair.display.empty()) continue;
    const Target* target = targetFor(targets, pair.display);
    if (!target) continue;
    plist::Dictionary space = dictionaryAt(spacesMap, pair.space);
    plist::Dictionary shown = dictionaryAt(space, "Displays");
    shown.set(pair.display, entry(shown.find(pair.display), target->url, idle, now));
    space.set("Displays", std::move(shown));
    space.set("Default", entry(space.find("Default"), target->url, idle, now));
    spacesMap.set(pair.space, std::move(space));
    lines.push_back("Space '" + pair.space + "' on " + target->name + " \u2192 " + target->url.string());
  }
  if (lines.empty()) return false;
  for (const Target& target : targets)
    if (!target.id.empty())
      displaysMap.set(target.id, entry(displaysMap.find(target.id), target.url, idle, now));
  store.set("Spaces", std::move(spacesMap));
  store.set("Displays", std::move(displaysMap));
  store.set("SystemDefault", entry(store.find("SystemDefault"), targets.front().url, idle, now));
  // `store.set` may have moved the members: find the entry again.
  all = store.findDictionary("AllSpacesAndDisplays");
  all->remove("Desktop");
  all->remove("Linked");
  all->set("Type", "idle");
  return true;
}

std::optional<std::vector<std::string>> store(const std::vector<Target>& targets) {
  std::vector<std::string> ids;
  for (const Target& target : targets) ids.push_back(target.id);
  const std::vector<Pair> pairs = spaces(ids);
  const plist::Date now = writingTime();
  std::vector<std::string> lines;
  // The placement rewrites the desktop entries of every Space; when the selection could not
  // take a backup of the store, the first placement takes it, so that one always exists.
  std::error_code ignored;
  const Install::Backup backup =
      std::filesystem::exists(Install::backup(), ignored) ? Install::Backup::Off : Install::Backup::On;
  const bool written = Install::rewrite(
      backup, [&](plist::Dictionary& store) { return storeIn(store, targets, pairs, now, lines); });
  if (!written) return std::nullopt;
  return lines;
}

}  // namespace marquo::installer::Wallpaper
