#pragma once
// Which plug-in bundle the host loads, as the system's host picks the screen saver: the one the
// wallpaper store's idle choice names, when the store exists and names a bundle that is there;
// else the one given on the command line; else the build's own bundle.
//
// The store is the file $MARQUO_INDEX when that is set (set to the empty text it names no
// store), else "Library/Application Support/com.apple.wallpaper/Store/Index.plist" below the
// home. The choice is the first screen-saver choice ("com.apple.wallpaper.choice.screen-saver")
// of "AllSpacesAndDisplays" → "Idle" → "Content" → "Choices"; its "Configuration" is a property
// list whose "module" → "relative" is the bundle's percent-escaped file URL.
#include <filesystem>
#include <optional>
#include <string>

namespace marquo::host {

// The bundle of the store's idle choice; nothing without a readable store, without a
// screen-saver choice, or for an address that is not a local file URL of an absolute path.
std::optional<std::filesystem::path> idleChoiceBundle();

// A file URL's path: "file://" followed by an absolute path, percent escapes decoded; nothing
// for another scheme, a host part, a bad or NUL escape.
std::optional<std::filesystem::path> filePath(const std::string& url);

std::filesystem::path chooseBundle(const std::optional<std::filesystem::path>& given);

}  // namespace marquo::host
