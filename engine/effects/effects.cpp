#include "engine/effects/effects.h"

#include "engine/content/block_choices.h"

namespace marquo {

namespace {

// A sign names its effect by these keys: the catalogue and the sign's table of effect texts
// ("none" first) hold the same keys in the same order.
constexpr bool keysMatchSignEffects() {
  if (EFFECT_KEYS.size() != Effects::KEYS.size() + 1 || EFFECT_KEYS[0].text != "none") return false;
  for (std::size_t i = 0; i < Effects::KEYS.size(); ++i)
    if (EFFECT_KEYS[i + 1].text != Effects::KEYS[i]) return false;
  return true;
}
static_assert(keysMatchSignEffects(), "the effect catalogue's keys are the sign's effect texts");

}  // namespace

const Inst EMPTY{
    .n = 0,
    .kindOf = std::nullopt,
    .kind = {},
    .pre = {},
    .xf = [](int, double, const Pre*) { return HIDE; },
    .col = [](int, double, const Pre*) { return HIDE; },
};

namespace Effects {
namespace {

using Maker = const Def& (*)();

// Filled during the engine library's static initialisation, before any frame runs.
std::map<std::string, Maker, std::less<>>& registered() {
  static std::map<std::string, Maker, std::less<>> makers;
  return makers;
}

}  // namespace

Registration::Registration(std::string_view key, const Def& (*make)()) {
  registered()[std::string(key)] = make;
}

const std::map<std::string, Def, std::less<>>& defs() {
  static const std::map<std::string, Def, std::less<>> catalogue = [] {
    std::map<std::string, Def, std::less<>> entries;
    const auto& makers = registered();
    // Only the listed keys make the catalogue; a key registered outside it is never looked up.
    for (const std::string_view key : KEYS) {
      if (const auto found = makers.find(key); found != makers.end()) {
        entries.emplace(std::string(key), found->second());
      }
    }
    return entries;
  }();
  return catalogue;
}

const Def* find(std::string_view key) {
  const auto& catalogue = defs();
  const auto found = catalogue.find(key);
  return found == catalogue.end() ? nullptr : &found->second;
}

const std::set<std::string, std::less<>>& front() {
  static const std::set<std::string, std::less<>> keys = [] {
    std::set<std::string, std::less<>> inFront;
    for (const auto& [key, def] : defs())
      if (def.role.front) inFront.insert(key);
    return inFront;
  }();
  return keys;
}

}  // namespace Effects

}  // namespace marquo
