/*
 * Draws and writes one picture per requested size and returns where each went, keyed by the size
 * text. Sizes are handled one after another, and the first failure ends the run with nothing
 * returned, though pictures already written stay on disk.
 */
#include <system_error>

#include "installer/wallpaper/dynamic_picture.h"
#include "installer/wallpaper/wallpaper.h"
#include "platform/log/log.h"
#include "platform/resources/bundle.h"

namespace marquo::installer::Wallpaper {

std::optional<std::map<std::string, std::filesystem::path>> files(
    const std::vector<std::string>& sizes, const std::filesystem::path& saver, std::optional<double> latitude,
    const std::function<void(double)>& progress) {
  // Fonts, shaders and the zone table come from the screen saver's own bundle.
  SignEngine::setDefaultBundle(Bundle(saver / "Contents" / "Resources"));
  std::map<std::string, std::filesystem::path> written;
  if (sizes.empty()) return written;
  if (folder().empty()) {
    log::systemLog("Marquo wallpaper: no home folder to write the pictures into", log::Level::Error);
    return std::nullopt;
  }
  std::error_code ignored;  // a folder that cannot be made shows as a picture that cannot be written
  std::filesystem::create_directories(folder(), ignored);

  std::size_t done = 0;
  // Each size counts eight steps, one per frame: with two sizes the total is 16, and progress
  // stands at 0.5 after the first. The steps count drawing only, so 1.0 is reported before the
  // last file is encoded and written.
  const auto total = static_cast<double>(8 * sizes.size());
  const auto step = [&] {
    ++done;
    if (progress) progress(static_cast<double>(done) / total);
  };
  for (const std::string& size : sizes) {
    const auto pixelSize = parseSize(size);
    if (!pixelSize) {
      log::systemLog("Marquo wallpaper: \"" + size + "\" is no size", log::Level::Error);
      return std::nullopt;
    }
    const std::filesystem::path file = fileFor(size);
    const std::vector<draw::Bitmap> pictures = frames(pixelSize->width, pixelSize->height, step);
    // Frames that failed are missing from the list, and write refuses a short one; the count
    // logged below tells that case from a file error.
    if (!write(pictures, file, latitude)) {
      log::systemLog("Marquo wallpaper: " + std::to_string(pictures.size()) + " of 8 frames drawn for " +
                         size + "; " + file.string() + " not written",
                     log::Level::Error);
      return std::nullopt;
    }
    written[size] = file;
  }
  return written;
}

}  // namespace marquo::installer::Wallpaper
