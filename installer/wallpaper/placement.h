#pragma once
// The placement of the desktop pictures: each screen's picture becomes its desktop on every
// Space of its display, in the wallpaper store that the selection also edits, so that the choice
// holds on all Spaces at once; when the store cannot be written, each screen's current desktop
// is set through the desktop's own setting instead.
//
// Called on the main thread by the completion of the installer's wallpaper step, with the files
// `Wallpaper::files` wrote. `Install::rewrite` blocks it while the settings quit.
//
// The Spaces are read from "Library/Preferences/com.apple.spaces.plist" below the home when it
// exists (its "SpacesDisplayConfiguration" → "Management Data" → "Monitors"); without it there
// are no Spaces, and the fallback sets the pictures.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist/value.h"

namespace marquo::installer::Wallpaper {

// The image choice's provider.
inline constexpr std::string_view IMAGE_PROVIDER = "com.apple.wallpaper.choice.image";

// One screen to be given a picture: its display's identifier, its name with its size text
// ("DP-1 2880x1800"), and its picture.
struct Target {
  std::string id;
  std::string name;
  std::filesystem::path url;

  bool operator==(const Target&) const = default;
};

// A Space (by its identifier) shown on a display (by its identifier).
struct Pair {
  std::string space;
  std::string display;

  bool operator==(const Pair&) const = default;
};

// Places the files (keyed by size text) on every screen of `displays()`: the result lines, or
// nothing when there is no screen, a screen has no file or no display number, or the fallback
// fails (the screens before it stay set). Lines: "Space '<uuid>' on <name> → <path>" per Space
// written, or "current Space of <name> → <path> (store not written)" per screen of the fallback.
std::optional<std::vector<std::string>> set(const std::map<std::string, std::filesystem::path>& files);

// The Spaces of the Spaces preferences file below the home, paired with the targets' display
// ids (`ids`, in target order); see `spacesIn`.
std::vector<Pair> spaces(const std::vector<std::string>& ids);
// The pairs of a Spaces preferences tree: the monitors that have "Spaces", each one's Spaces of
// "type" integer 0, on the display its "Display Identifier" names, or, for "Main", on all of
// `ids` when it is the only such monitor, else on the first; monitor by monitor, Space by Space,
// display by display. A Space or monitor without an identifier, and an empty display id, give
// no pair.
std::vector<Pair> spacesIn(const plist::Value& preferences, const std::vector<std::string>& ids);

// Writes the desktop entries of the targets through `Install::rewrite`, with a backup only when
// none exists yet; the lines of the Spaces written, or nothing when nothing was written.
std::optional<std::vector<std::string>> store(const std::vector<Target>& targets);
// The change `store` makes to the store's top-level dictionary, with the lines of the Spaces it
// gave entries (begun afresh); false when it gave none, or the store has no
// "AllSpacesAndDisplays" with an "Idle", or there are no pairs or targets.
bool storeIn(plist::Dictionary& store, const std::vector<Target>& targets, const std::vector<Pair>& pairs,
             plist::Date now, std::vector<std::string>& lines);

// The desktop entry to put where `existing` is (any value, or none): the existing dictionary (or
// an empty one) with "Desktop" the image choice of `url` set at `now`, "Idle" `idle` unless it
// has one, "Type" "individual" and no "Linked".
plist::Dictionary entry(const plist::Value* existing, const std::filesystem::path& url,
                        const plist::Value& idle, plist::Date now);

}  // namespace marquo::installer::Wallpaper
