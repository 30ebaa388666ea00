#include <cstdint>
#include <limits>

#include "installer/wallpaper/desktop_picture.h"
#include "installer/wallpaper/displays.h"
#include "installer/wallpaper/placement.h"
#include "installer/wallpaper/wallpaper.h"
#include "platform/log/log.h"

namespace marquo::installer::Wallpaper {

std::optional<std::vector<std::string>> set(const std::map<std::string, std::filesystem::path>& files) {
  const std::vector<Screen> screens = displays().screens();
  // With no screen nothing would be set, which is no success.
  if (screens.empty()) {
    log::systemLog("Marquo wallpaper: no screen to set the picture on", log::Level::Error);
    return std::nullopt;
  }
  std::vector<Target> targets;
  for (const Screen& screen : screens) {
    const std::string size = pixels(screen);
    const auto file = files.find(size);
    if (file == files.end()) {
      log::systemLog("Marquo wallpaper: no picture of " + size + " for " + screen.name, log::Level::Error);
      return std::nullopt;
    }
    if (!screen.number || *screen.number > std::numeric_limits<std::uint32_t>::max()) {
      log::systemLog("Marquo wallpaper: " + screen.name + " has no display number", log::Level::Error);
      return std::nullopt;
    }
    targets.push_back({screen.uuid, screen.name + " " + size, file->second});
  }
  if (auto lines = store(targets)) return lines;

  // The store could not take the entries: each screen's current desktop gets its picture.
  const std::vector<Screen> again = displays().screens();
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < again.size() && k < targets.size(); ++k) {
    if (!setDesktopPicture(again[k], targets[k].url)) return std::nullopt;
    lines.push_back("current Space of " + targets[k].name + " \u2192 " + targets[k].url.string() +
                    " (store not written)");
  }
  // Screens that went away meanwhile leave nothing set.
  if (lines.empty()) return std::nullopt;
  return lines;
}

}  // namespace marquo::installer::Wallpaper
