#pragma once
// The host's command line.
//
//   marquo-host [--bundle PATH] [--seconds N] [MODE]
//
// MODE is one of
//   --engine                  (the default) the screen saver on every monitor until input
//   --preview                 the settings window: a preview and an Options button
//   --settings PANE           the same (the installer names the settings pane it wants shown)
//   --reload                  asks every running host of this user and display to start again
//   --window                  the saver in one ordinary window
//   -window-id ID, --window-id ID
//                             as an XScreenSaver hack, into the window XScreenSaver made
//   -root                     as an XScreenSaver hack, into $XSCREENSAVER_WINDOW (else the root)
//   --script FILE             runs the view calls of FILE on windows of its own (a test driver)
// --bundle names the plug-in bundle (else the wallpaper store's idle choice, else the build's);
// --seconds ends the host after that many seconds as if by input.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marquo::host {

enum class Mode { Engine, Preview, Window, Hack, Script, Reload, Help };

struct HostOptions {
  Mode mode = Mode::Engine;
  std::optional<std::filesystem::path> bundle;
  std::optional<double> seconds;
  // Hack mode: the window to draw into; none with -root and no $XSCREENSAVER_WINDOW (the root).
  std::optional<unsigned long> window;
  std::filesystem::path script;
};

// The options of `arguments` (without the program's name); nothing, with `error` set, for an
// unknown argument, a missing value or a value that is not one.
std::optional<HostOptions> parseOptions(const std::vector<std::string>& arguments, std::string& error);

// A window id as X tools write it: decimal, or hexadecimal after "0x"; nothing for anything else.
std::optional<unsigned long> parseWindowId(const std::string& text);

extern const char* const kUsage;

}  // namespace marquo::host
