#pragma once
// The resources of the built bundle, for tests that lay out or shape text the way the engine
// does: made once for the test program and kept. And bundles that differ from the built one in a
// few files, for tests that an engine reads its own bundle.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/text/resources.h"
#include "platform/resources/bundle.h"

namespace marquo {

inline const std::shared_ptr<const Resources>& builtResourcesHeld() {
  static const std::shared_ptr<const Resources> held = Resources::of(Bundle(MARQUO_BUNDLE_RESOURCES));
  return held;
}

inline const Resources& builtResources() {
  return *builtResourcesHeld();
}

// Fills `folder` with links to every entry of the built bundle, except the files named in
// `replaced` ("zones.json" to its text), which are written with the text given.
inline void linkBuiltBundle(const std::filesystem::path& folder,
                            const std::map<std::string, std::string>& replaced) {
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::directory_iterator(MARQUO_BUNDLE_RESOURCES)) {
    const std::string name = entry.path().filename().string();
    if (!replaced.contains(name)) fs::create_symlink(entry.path(), folder / name);
  }
  for (const auto& [name, text] : replaced) std::ofstream(folder / name, std::ios::binary) << text;
}

}  // namespace marquo
