#pragma once
// A screen-saver plug-in bundle loaded into the host: its Contents/Info.plist names the library
// (CFBundleExecutable, in Contents/MacOS) and the principal class (NSPrincipalClass); the
// library is opened with dlopen and reached through its one C entry point.
//
// Main thread only. A loaded plug-in stays loaded for the life of the process: its code keeps
// process-wide objects (the engine, the link) that must not be unmapped under them.
#include <filesystem>
#include <optional>
#include <string>

#include "saver/plugin/saver_entry.h"

namespace marquo::host {

class SaverPlugin {
 public:
  struct Loaded;
  // The plug-in of `bundle`; nothing, with `error` filled in, when the bundle has no readable
  // Info.plist, its library cannot be opened or has no entry point of this version.
  static std::optional<SaverPlugin> load(const std::filesystem::path& bundle, std::string& error);

  const MarquoSaverEntry& entry() const { return *mEntry; }
  const std::string& principalClass() const { return mPrincipalClass; }
  const std::filesystem::path& bundle() const { return mBundle; }

 private:
  SaverPlugin(const MarquoSaverEntry* entry, std::string principalClass, std::filesystem::path bundle)
      : mEntry(entry), mPrincipalClass(std::move(principalClass)), mBundle(std::move(bundle)) {}

  const MarquoSaverEntry* mEntry;
  std::string mPrincipalClass;
  std::filesystem::path mBundle;
};

}  // namespace marquo::host
