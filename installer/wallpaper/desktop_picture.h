#pragma once
// The desktop's own setting of its picture, for when the wallpaper store cannot be written.
//
// On a GNOME-like desktop (one whose XDG_CURRENT_DESKTOP names GNOME, Unity, Budgie or Pantheon)
// it runs "gsettings set org.gnome.desktop.background picture-uri <file address>", and the same
// for "picture-uri-dark", which desktops older than GNOME 42 lack. Such a desktop shows one
// picture on all screens, so the picture set last shows everywhere. Programs are started through
// the process seam, from argument vectors. Main thread; blocks while gsettings runs.
#include <filesystem>

#include "installer/wallpaper/displays.h"

namespace marquo::installer {

// True when the desktop took the picture for `screen`; false without a desktop that has such a
// setting, or when the setting failed (logged).
bool setDesktopPicture(const Screen& screen, const std::filesystem::path& file);

}  // namespace marquo::installer
