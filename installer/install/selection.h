#pragma once
// What the selection writes into the wallpaper store: the screen-saver choice record and the
// idle entries that carry it.
//
// The store is a dictionary of string keys. Its "AllSpacesAndDisplays" entry, its
// "SystemDefault" entry, and every dictionary below "Displays" and "Spaces" that has an "Idle"
// key are entries: dictionaries whose "Idle" dictionary holds a "Content" with "Choices" and a
// "LastSet" date. Whatever else an entry or the store holds is kept as it was. Pure functions of
// their arguments; any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/plist/value.h"

namespace marquo::installer::Install {

// The provider of a screen-saver choice.
inline constexpr std::string_view SCREEN_SAVER_PROVIDER = "com.apple.wallpaper.choice.screen-saver";

// The absolute text of a file address for a path, not marked as a folder: "file://" and the
// path with every byte outside the letters, digits, "-._~", "/" and "!$&'()*+,;=:@"
// percent-escaped (upper-case hexadecimal), without a trailing slash.
// "/home/x/Library/Screen Savers/Marquo.saver" → "file:///home/x/Library/Screen%20Savers/Marquo.saver".
std::string fileUrl(const std::filesystem::path& path);

// The choice record of the screen saver at `module` (a file address as `fileUrl` gives it):
// {"Configuration": binary property list of {"module": {"relative": module}}, "Files": [],
// "Provider": SCREEN_SAVER_PROVIDER}. Nothing when the configuration cannot be encoded.
std::optional<plist::Dictionary> choiceRecord(std::string_view module);

// The entry with `choice` as its only idle choice: its "Idle" (a new one when it has none, or
// when it is not a dictionary) gets "Content" (kept when it is a dictionary, else
// {"Shuffle": "$null"}) with "Choices" [choice], and "LastSet" `now`.
plist::Dictionary idle(plist::Dictionary entry, const plist::Dictionary& choice, plist::Date now);

// Walks every dictionary below `dictionary`, except those under "Idle" and "Desktop", and gives
// each one that has an "Idle" key, and `dictionary` itself when it has one, `idle` of it.
plist::Dictionary deep(plist::Dictionary dictionary, const plist::Dictionary& choice, plist::Date now);

// The selection's change of a whole store: false, with the store untouched, when it has no
// "AllSpacesAndDisplays" dictionary; otherwise that entry gets `idle`, "SystemDefault" gets
// `idle` when it is a dictionary, "Displays" and "Spaces" get `deep` when they are
// dictionaries, and the result is true.
bool selectIn(plist::Dictionary& store, const plist::Dictionary& choice, plist::Date now);

// True when the store's "AllSpacesAndDisplays" idle choices already hold the screen saver at
// `module`.
bool selectsSaver(const plist::Dictionary& store, std::string_view module);

}  // namespace marquo::installer::Install
