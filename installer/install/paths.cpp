// Where the installer puts the screen saver and finds the wallpaper store.
#include <cstdlib>
#include <system_error>

#include "installer/install/install.h"
#include "platform/cal/user_settings.h"

#ifndef MARQUO_BUILD_SAVER
#error "MARQUO_BUILD_SAVER names the build's screen-saver bundle"
#endif

namespace marquo::installer::Install {

namespace fs = std::filesystem;

// An empty or relative home becomes an empty path, since joining onto it would give a place that
// depends on the working directory. target() and index() pass the empty path on, and their callers
// stop there.
fs::path home() {
  const fs::path folder = cal::user().home;
  return folder.is_absolute() ? folder : fs::path();
}

fs::path target() {
  const fs::path folder = home();
  return folder.empty() ? fs::path() : folder / "Library/Screen Savers/Marquo.saver";
}

fs::path index() {
  // A set but empty "MARQUO_INDEX" names no file: nothing is read or written then.
  if (const char* chosen = std::getenv("MARQUO_INDEX")) {
    std::error_code error;
    // A relative value is resolved against the working directory: "store/Index.plist" started from
    // /tmp gives /tmp/store/Index.plist.
    const fs::path absolute = *chosen == '\0' ? fs::path() : fs::absolute(chosen, error);
    return error ? fs::path() : absolute;
  }
  const fs::path folder = home();
  return folder.empty() ? fs::path()
                        : folder / "Library/Application Support/com.apple.wallpaper/Store/Index.plist";
}

// The folder follows the store but the file name is fixed, so a store at /tmp/a/my.plist is backed
// up to /tmp/a/Index.plist.marquo-backup.
fs::path backup() {
  const fs::path store = index();
  return store.empty() ? fs::path() : store.parent_path() / "Index.plist.marquo-backup";
}

std::string_view engine() {
  return HOST;
}

std::array<std::string_view, 2> panes() {
  return {"x-apple.systempreferences:com.apple.ScreenSaver-Settings.extension",
          "x-apple.systempreferences:com.apple.Wallpaper-Settings.extension"};
}

// select() stores this text and backUp() looks for it again, so both must get it from here to
// match.
std::string module() {
  const fs::path installed = target();
  return installed.empty() ? std::string() : fileUrl(installed);
}

std::optional<fs::path> carried() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    // Two steps up from the program: /opt/marquo/bin/tool leads to
    // /opt/marquo/Resources/Marquo.saver.
    const fs::path inBundle = program.parent_path().parent_path() / "Resources/Marquo.saver";
    if (fs::is_directory(inBundle, error)) return inBundle;
  }
  const fs::path built = MARQUO_BUILD_SAVER;
  if (fs::is_directory(built, error)) return built;
  return std::nullopt;
}

}  // namespace marquo::installer::Install
