#pragma once
// Where the location application lives, for the programs that start it (the options window's
// location row and the installer).
//
// The application bundle "Marquo Location.app" sits in "Contents/Helpers" of the plug-in
// bundle (Marquo.saver); its program is "Contents/MacOS/Marquo Location" inside it. Start it
// as a new process from an argument vector holding only its path, with no other arguments:
// it reads none, prints nothing anyone needs, asks once for a coarse position, writes the
// location file (locator/file/location_file.h) on a fix or a refusal, and ends by itself with
// exit status 0. Set MARQUO_LOCATION to "deny" in its environment to have it refuse without
// asking.
#include <filesystem>
#include <string_view>

namespace marquo::LocationApp {

// The application bundle, relative to the plug-in bundle's folder.
inline constexpr std::string_view BUNDLE = "Contents/Helpers/Marquo Location.app";
// The program to start, relative to the plug-in bundle's folder.
inline constexpr std::string_view EXECUTABLE =
    "Contents/Helpers/Marquo Location.app/Contents/MacOS/Marquo Location";

// The program inside the plug-in bundle at `pluginBundle` (the "Marquo.saver" folder).
inline std::filesystem::path executable(const std::filesystem::path& pluginBundle) {
  return pluginBundle / EXECUTABLE;
}

}  // namespace marquo::LocationApp
