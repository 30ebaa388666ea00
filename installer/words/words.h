#pragma once
// The installer window's ten texts in Korean, English, Japanese, German and Spanish.
//
// The installer's own table, apart from the screen saver's. The window and the wallpaper flow
// take every text from `Words::now()`, which is chosen once per process: "MARQUO_LANG" taken
// whole when it is set (so "ja" selects Japanese and "ja-JP" matches no set), else the first
// two characters of the user's first preferred language, else "en"; English when the key has
// no set. Texts may hold line breaks ("\n") where the window breaks the line.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marquo::installer {

struct Words {
  std::string done;        // headline: installed and selected
  std::string link;        // under `done`: how to link the screen saver to the account
  std::string preview;     // button that starts the preview again
  std::string close;       // button that quits the installer
  std::string almost;      // headline: installing or selecting failed
  std::string choose;      // under `almost` after a failed selection: how to pick it by hand
  std::string wall;        // the matching-wallpaper checkbox
  std::string drawing;     // note while the wallpaper is drawn
  std::string wallDone;    // note when the wallpaper was set
  std::string wallFailed;  // note when setting the wallpaper failed

  bool operator==(const Words&) const = default;

  // The five sets by two-letter language: "ko", "en", "ja", "de", "es".
  static const std::map<std::string, Words>& all();

  // The set for a language choice: `marquoLang` is the value of "MARQUO_LANG" when it is set,
  // `preferredLanguages` the user's language tags, most preferred first.
  static const Words& pick(std::optional<std::string_view> marquoLang,
                           const std::vector<std::string>& preferredLanguages);

  // The set in use, chosen from the environment on the first call and kept for the process.
  static const Words& now();

  // The web control page without scheme: the installer's web host setting followed by
  // "/apps/marquo/web". The window links to it with "https://" in front.
  static std::string web();
};

}  // namespace marquo::installer
