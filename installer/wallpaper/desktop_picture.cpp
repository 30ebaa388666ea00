/*
 * Sets the desktop's picture by running gsettings, after checking from the environment that the
 * desktop is one that has the setting. setDesktopPicture() turns the file into an address and
 * writes two keys in order: the first decides the result, while a failure of the second is just
 * logged. The screen's name serves the log messages and does not limit where the picture appears.
 */
#include "installer/wallpaper/desktop_picture.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "installer/install/selection.h"
#include "platform/log/log.h"
#include "platform/process/process.h"

namespace marquo::installer {
namespace {

constexpr std::string_view SCHEMA = "org.gnome.desktop.background";

// True when one of the colon-separated names in XDG_CURRENT_DESKTOP is a GNOME-like desktop.
bool gnomeLike() {
  // Names must match exactly, including case, or be a known name with "-Classic" added, such as
  // "GNOME-Classic". An unset or empty variable gives false.
  const char* value = std::getenv("XDG_CURRENT_DESKTOP");
  if (!value) return false;
  static constexpr std::array<std::string_view, 5> NAMES = {"GNOME", "Unity", "Budgie", "Pantheon", "ubuntu"};
  std::string_view rest = value;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    // Without a colon, `colon` is npos and substr takes all that is left. "pop:GNOME" first gives
    // "pop", which is unknown, then drops four characters and matches "GNOME".
    const std::string_view name = rest.substr(0, colon);
    for (const std::string_view known : NAMES)
      if (name == known || name == std::string(known) + "-Classic") return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

int setKey(std::string_view key, const std::string& address) {
  return process::run(
      {"gsettings", {"set", std::string(SCHEMA), std::string(key), address}, process::Output::Discard});
}

}  // namespace

bool setDesktopPicture(const Screen& screen, const std::filesystem::path& file) {
  if (!gnomeLike()) {
    log::systemLog("Marquo wallpaper: this desktop has no picture setting to use for " + screen.name,
                   log::Level::Error);
    return false;
  }
  // fileUrl() does not make a path absolute, so `file` has to be absolute already for the address
  // to be valid.
  const std::string address = Install::fileUrl(file);
  const int status = setKey("picture-uri", address);
  if (status != 0) {
    log::systemLog("Marquo wallpaper: gsettings could not set the picture of " + screen.name + " (status " +
                       std::to_string(status) + ")",
                   log::Level::Error);
    return false;
  }
  // The dark appearance has a key of its own since GNOME 42; older desktops lack it, and their
  // one picture is already set.
  if (setKey("picture-uri-dark", address) != 0)
    log::systemLog(
        "Marquo wallpaper: the desktop has no picture for its dark appearance; the one picture is set");
  return true;
}

}  // namespace marquo::installer
