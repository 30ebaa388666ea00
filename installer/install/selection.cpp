/*
 * Builds the screen-saver choice and places it in a wallpaper store held in memory. choiceRecord()
 * wraps an address made by fileUrl() in an encoded configuration, and selectIn() puts that record
 * into the store's entries, calling idle() for a single entry and deep() for the nested ones.
 * selectsSaver() goes the other way: it decodes the stored configurations and compares addresses,
 * so it must follow the same layout that choiceRecord() and idle() write.
 */
#include "installer/install/selection.h"

#include <array>

#include "platform/plist/property_list.h"

namespace marquo::installer::Install {

using plist::Array;
using plist::Dictionary;
using plist::Value;

std::string fileUrl(const std::filesystem::path& path) {
  static constexpr std::string_view KEPT = "-._~/!$&'()*+,;=:@";
  static constexpr std::array<char, 16> HEX = {'0', '1', '2', '3', '4', '5', '6', '7',
                                               '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  // Normalising comes first, so that different spellings of one path give one address:
  // "/a/./b/../c/" becomes "/a/c/" and then loses its slash. The size check in the loop keeps a
  // lone "/". A relative path stays relative.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::string url = "file://";
  for (const char character : text) {
    // As a plain char, a byte above 0x7F could be negative and the shift below would then index
    // outside HEX. A space, 0x20, gives HEX[2] and HEX[0], so "%20"; the two UTF-8 bytes of "é"
    // give "%C3%A9".
    const auto byte = static_cast<unsigned char>(character);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || KEPT.find(character) != std::string_view::npos;
    if (plain) {
      url += character;
    } else {
      url += '%';
      url += HEX[byte >> 4];
      url += HEX[byte & 0x0Fu];
    }
  }
  return url;
}

std::optional<Dictionary> choiceRecord(std::string_view module) {
  const Value configuration = Dictionary{{"module", Dictionary{{"relative", module}}}};
  auto encoded = plist::writeBinary(configuration);
  if (!encoded) return std::nullopt;
  return Dictionary{
      {"Configuration", std::move(*encoded)},
      {"Files", Array{}},
      {"Provider", SCREEN_SAVER_PROVIDER},
  };
}

// Works from the inside out on copies: content goes into the idle entry, and that into the entry,
// so other keys at each level survive. Earlier choices are replaced, not added to.
Dictionary idle(Dictionary entry, const Dictionary& choice, plist::Date now) {
  const Dictionary* existingIdle = entry.findDictionary("Idle");
  Dictionary idleEntry = existingIdle ? *existingIdle : Dictionary{};
  const Dictionary* existingContent = idleEntry.findDictionary("Content");
  Dictionary content = existingContent ? *existingContent : Dictionary{{"Shuffle", "$null"}};
  content.set("Choices", Array{Value(choice)});
  idleEntry.set("Content", std::move(content));
  idleEntry.set("LastSet", now);
  entry.set("Idle", std::move(idleEntry));
  return entry;
}

Dictionary deep(Dictionary dictionary, const Dictionary& choice, plist::Date now) {
  for (plist::Member& member : dictionary) {
    // An "Idle" value is rewritten as a whole by idle() below, and "Desktop" holds nothing to
    // change here, so neither is searched for further entries.
    if (member.key == "Idle" || member.key == "Desktop") continue;
    if (Dictionary* inner = member.value.as<Dictionary>()) {
      *inner = deep(std::move(*inner), choice, now);
    }
  }
  if (dictionary.contains("Idle")) return idle(std::move(dictionary), choice, now);
  return dictionary;
}

bool selectIn(Dictionary& store, const Dictionary& choice, plist::Date now) {
  const Dictionary* all = store.findDictionary("AllSpacesAndDisplays");
  if (all == nullptr) return false;
  // idle() takes its entry by value, so the new entry is complete before set() changes the store
  // that `all` points into.
  store.set("AllSpacesAndDisplays", idle(*all, choice, now));
  if (const Dictionary* systemDefault = store.findDictionary("SystemDefault")) {
    store.set("SystemDefault", idle(*systemDefault, choice, now));
  }
  for (const char* key : {"Displays", "Spaces"}) {
    if (const Dictionary* inner = store.findDictionary(key)) store.set(key, deep(*inner, choice, now));
  }
  return true;
}

bool selectsSaver(const Dictionary& store, std::string_view module) {
  const Dictionary* all = store.findDictionary("AllSpacesAndDisplays");
  const Dictionary* idleEntry = all ? all->findDictionary("Idle") : nullptr;
  const Dictionary* content = idleEntry ? idleEntry->findDictionary("Content") : nullptr;
  const Value* choices = content ? content->find("Choices") : nullptr;
  const Array* list = choices ? choices->as<Array>() : nullptr;
  // A missing or wrongly typed step on the way down leaves a null pointer that falls through to
  // here, so a store of another shape counts as not selected.
  if (list == nullptr) return false;
  for (const Value& item : *list) {
    const Dictionary* record = item.as<Dictionary>();
    const Value* provider = record ? record->find("Provider") : nullptr;
    const Value* configuration = record ? record->find("Configuration") : nullptr;
    if (provider == nullptr || configuration == nullptr || *provider != Value(SCREEN_SAVER_PROVIDER))
      continue;
    const plist::Data* bytes = configuration->as<plist::Data>();
    // The configuration is compared after decoding, so the answer depends on the address it holds
    // and not on how its bytes were laid out.
    const auto decoded = bytes ? plist::read(*bytes) : std::nullopt;
    const Dictionary* top = decoded ? decoded->as<Dictionary>() : nullptr;
    const Dictionary* moduleEntry = top ? top->findDictionary("module") : nullptr;
    const Value* relative = moduleEntry ? moduleEntry->find("relative") : nullptr;
    if (relative != nullptr && *relative == Value(module)) return true;
  }
  return false;
}

}  // namespace marquo::installer::Install
