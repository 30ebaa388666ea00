/*
 * Shares one set of loaded resources per bundle folder among all current holders. The map keeps
 * weak pointers, so the holders alone decide how long a set lives. One mutex guards both the map
 * and the default bundle; the Hangul sets load separately, on first use.
 */
#include "engine/text/resources.h"

#include <filesystem>
#include <map>
#include <utility>

#include "engine/text/font_files.h"

namespace marquo {

namespace {

std::mutex& lock() {
  // Function-local statics are built on first call, so they work even during another file's static
  // initialisation.
  static std::mutex shared;
  return shared;
}

// The default bundle once found or replaced; guarded by `lock`.
std::optional<Bundle>& currentDefault() {
  static std::optional<Bundle> shared;
  return shared;
}

// The resources alive now, by bundle folder; guarded by `lock`.
std::map<std::filesystem::path, std::weak_ptr<const Resources>>& alive() {
  static std::map<std::filesystem::path, std::weak_ptr<const Resources>> shared;
  return shared;
}

// Its address lies inside this binary, which is what the default bundle is looked up from.
void anchor() {}

}  // namespace

std::shared_ptr<const Resources> Resources::of(const Bundle& bundle) {
  std::lock_guard guard(lock());
  auto& known = alive();
  if (auto found = known.find(bundle.root()); found != known.end())
    if (auto held = found->second.lock()) return held;
  // Entries of resources nobody holds any more are dropped as new ones are made.
  std::erase_if(known, [](const auto& item) { return item.second.expired(); });
  // Loading happens under the lock, so two threads asking for one folder share a single result.
  // The constructor must not call back into of() or the default bundle functions, as the mutex
  // isn't recursive.
  auto made = std::make_shared<const Resources>(bundle);
  known[bundle.root()] = made;
  return made;
}

Bundle Resources::defaultBundle() {
  std::lock_guard guard(lock());
  auto& current = currentDefault();
  // The search runs once, and not at all if a bundle was set before.
  if (!current) current = Bundle::containing(reinterpret_cast<const void*>(&anchor));
  return *current;
}

void Resources::setDefaultBundle(Bundle bundle) {
  std::lock_guard guard(lock());
  currentDefault() = std::move(bundle);
}

// Strings and zones are read from mBundle, so it must be declared ahead of them in the class.
Resources::Resources(Bundle bundle)
    : mBundle(std::move(bundle)), mStrings(Strings::load(mBundle)), mZones(Sky::zonesOf(mBundle)) {}

text::Descriptor Resources::descriptor(std::string_view key) const {
  return FontFiles::descriptor(mBundle, key);
}

text::Font Resources::font(const std::vector<std::string>& keys, double size) const {
  return FontFiles::font(mBundle, keys, size);
}

const HangulDrawn::Sets& Resources::hangulDrawn() const {
  // If loading throws, the flag stays unset and the next call tries again.
  std::call_once(mHangulOnce, [this] { mHangul = HangulDrawn::load(mBundle); });
  return *mHangul;
}

}  // namespace marquo
