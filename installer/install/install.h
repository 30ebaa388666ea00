#pragma once
// The installer's actions on the system: put the screen saver in place for the user, make it the
// idle choice of every display and Space in the wallpaper store, open the screen-saver settings,
// and start a preview.
//
// The installer's launch calls `copySaver`, then `select`, then `openSettings` when the
// selection failed, and `preview` later; the wallpaper placement writes its desktop entries
// through `rewrite` with the backup off. Everything runs on the main thread and blocks it:
// `quitSettings` for up to 30 × 0.1 s, `run` until its tool ends.
//
// Paths below the home are those the system names: the screen-saver folder
// "Library/Screen Savers" and the wallpaper store
// "Library/Application Support/com.apple.wallpaper/Store/Index.plist", below the home folder as
// `cal::user().home` gives it (the process's $HOME when absolute, else the account's).
//
// Programs go through the process seam (`process::processes()`), so that tests record them.
// The installer asks these of the screen-saver host, `HOST` (found on PATH):
//   marquo-host --reload            every running host reloads the screen saver and the wallpaper
//                                   store; it stands in for ending the system's screen-saver host
//                                   after a copy and restarting its wallpaper agent after a write.
//                                   It exits once it has told them; its status is not looked at.
//   marquo-host --settings PANE     opens the host's settings window at PANE, one of `panes()`.
//   marquo-host --engine            runs the screen saver now on every screen (the preview).
// and it asks every running `SETTINGS_PROGRAM` to end (SIGTERM) before the store is written,
// since the host's settings window is what writes the store besides the installer.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/install/selection.h"
#include "platform/plist/value.h"

namespace marquo::installer::Install {

inline constexpr std::string_view HOST = "marquo-host";
inline constexpr std::string_view SETTINGS_PROGRAM = "marquo-host";

// The home folder the paths are below; empty when the process knows no absolute home.
std::filesystem::path home();
// home + "Library/Screen Savers/Marquo.saver"; empty without a home.
std::filesystem::path target();
// The path in "MARQUO_INDEX" when it is set (made absolute; empty, so that no store is touched,
// when it is set to the empty text), else
// home + "Library/Application Support/com.apple.wallpaper/Store/Index.plist".
std::filesystem::path index();
// "Index.plist.marquo-backup" in the folder of `index()`.
std::filesystem::path backup();
// The program run for a preview: the host, in engine mode.
std::string_view engine();
// The Screen Saver settings pane, then the Wallpaper pane.
std::array<std::string_view, 2> panes();
// `target()` as a percent-escaped file address without a trailing slash
// ("file:///home/x/Library/Screen%20Savers/Marquo.saver"); the host finds the screen saver of
// the store's idle choice by this address.
std::string module();
// The screen-saver bundle that the installer carries: "Resources/Marquo.saver" of the installer's
// own bundle (beside the folder of the running program), else the build's "Marquo.saver" tree.
// Nothing when neither is a folder.
std::optional<std::filesystem::path> carried();

struct CopyResult {
  // Nothing when the screen saver was installed; otherwise the text the installer window shows.
  std::optional<std::string> error;

  bool installed() const { return !error.has_value(); }
};

// Installs `carried()` (or the given bundle) at `target()`: copied first beside it under a
// temporary name, then swapped into place, so a copy that fails leaves the former install as
// it was and nothing of the new one. A symbolic link found at the target is replaced, never
// followed. Afterwards running hosts are told to reload. The quarantine attribute of the
// downloaded copy has no counterpart here; that step is skipped with a log line.
CopyResult copySaver();
CopyResult copySaver(const std::filesystem::path& bundle);

// Runs `tool` (an absolute path or a name on PATH) with `arguments`, its output discarded, and
// waits for it; its exit status, or -1 when it cannot be started or was ended by a signal.
int run(std::string_view tool, const std::vector<std::string>& arguments);

// Tells every running host to reload the screen saver and the store (`HOST` --reload, waited for,
// its status not looked at).
void reloadHosts();

// Asks every running `SETTINGS_PROGRAM` to end, then checks up to 30 times, 0.1 s apart
// (through `pause`), whether they all have; goes on whether or not they did.
void quitSettings();

enum class Backup { Off, On };

// Reads the store at `index()` (XML or binary), lets `change` edit its top-level dictionary,
// and writes it back as a binary property list:
//   1. read and decode the store, and run `change` on it; a store that cannot be read or is no
//      dictionary, or a `change` that returns false, ends here with false and nothing done;
//   2. `quitSettings()`, then read the store again; when the settings changed it while they
//      quit, decode it and run `change` anew on what they left (so `change` may run twice and
//      must begin its own results afresh each time);
//   3. with `Backup::On`, put the store as it now is on disk at `backup()`, replacing the former
//      backup in one step, except that an existing backup is kept when the store already
//      selects this screen saver (it then holds the user's original store from an earlier
//      install); a backup that cannot be written ends with false and the store untouched;
//   4. write the store in one step (a new file renamed over it), tell running hosts to reload,
//      and read it back: true only when the bytes read equal those written.
bool rewrite(Backup backup, const std::function<bool(plist::Dictionary&)>& change);

// Makes the installed screen saver the idle choice of every display and Space (`selectIn`,
// with "LastSet" the loop's wall-clock time), through `rewrite` with the backup on.
bool select();

// Opens the host's settings window at the Screen Saver pane, or at the Wallpaper pane when the
// first cannot be opened.
void openSettings();

// Starts the host in engine mode, the screen saver shown now.
void preview();

}  // namespace marquo::installer::Install
