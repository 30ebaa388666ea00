/*
 * Resolves font keys to descriptors and joins them into fonts with fallbacks. A lookup tries the
 * cache, then the bundled file, then a font name, and stores whichever result it gets. Building a
 * font repeats that lookup for each key in turn. The cache is shared by all callers and is touched
 * only under the one lock.
 */
#include "engine/text/font_files.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/text/font_config.h"

namespace marquo::FontFiles {

namespace {

std::mutex& lock() {
  static std::mutex shared;
  return shared;
}

// The descriptors made, by bundle folder and then key: a lookup of a cached key makes no string.
using Descriptors = std::map<std::string, text::Descriptor, std::less<>>;
// Call only with lock() held, and keep it while using the returned map.
std::map<std::filesystem::path, Descriptors>& cache() {
  static std::map<std::filesystem::path, Descriptors> shared;
  return shared;
}

}  // namespace

// The names carry their extensions, which is why the bundle lookup passes an empty one. A key
// misspelt here or in the face tables raises no error; it falls through to a lookup by name.
const std::map<std::string, std::string, std::less<>>& files() {
  static const std::map<std::string, std::string, std::less<>> table{
      {"Jost", "Jost-Black.ttf"},
      {"Outfit", "Outfit-Black.ttf"},
      {"Gmarket", "GmarketSansTTFBold.ttf"},
      {"Pretendard", "Pretendard-Black.otf"},
      {"SquareNeo", "NanumSquareNeo-eHv.ttf"},
      {"Dohyeon", "BMDOHYEON_ttf.ttf"},
      {"Ssurround", "Cafe24Ssurround-v2.0.otf"},
      {"Fredoka", "Fredoka-Bold.ttf"},
      {"Galmuri", "Galmuri11-Bold.ttf"},
      {"Paperlogy", "Paperlogy-9Black.ttf"},
      {"Anton", "Anton-Regular.ttf"},
      {"LineSeedJP", "LINESeedJP-ExtraBold.otf"},
      {"NanumMyeongjo", "NanumMyeongjoExtraBold.ttf"},
      {"NanumBrush", "NanumBrush.ttf"},
      {"Pacifico", "Pacifico-Regular.ttf"},
      {"DsegCB", "DSEG7Classic-Bold.ttf"},
      {"DsegCL", "DSEG7Classic-Regular.ttf"},
      {"DsegMB", "DSEG7Modern-Bold.ttf"},
      {"DsegML", "DSEG7Modern-Regular.ttf"},
      {"SairaB", "SairaCondensed-ExtraBold.ttf"},
      {"SairaL", "SairaCondensed-Light.ttf"},
      {"BarlowB", "BarlowCondensed-ExtraBold.ttf"},
      {"BarlowL", "BarlowCondensed-Light.ttf"},
      {"OswaldB", "Oswald-Bold.ttf"},
      {"OswaldL", "Oswald-Light.ttf"},
      {"TekoB", "Teko-SemiBold.ttf"},
      {"TekoL", "Teko-Regular.ttf"},
      {"OrbitronB", "Orbitron-Black.ttf"},
      {"OrbitronL", "Orbitron-Medium.ttf"},
      {"SpaceMonoB", "SpaceMono-Bold.ttf"},
      {"SpaceMonoL", "SpaceMono-Regular.ttf"},
      {"Exo2B", "Exo2-ExtraBold.ttf"},
      {"Exo2L", "Exo2-Light.ttf"},
      {"RajdhaniB", "Rajdhani-Bold.ttf"},
      {"RajdhaniL", "Rajdhani-Regular.ttf"},
  };
  return table;
}

// Consulted only when files() yields no descriptor: "Futura" has no entry there, so it becomes
// "Futura-Bold".
const std::map<std::string, std::string, std::less<>>& system() {
  static const std::map<std::string, std::string, std::less<>> table{
      {"Futura", "Futura-Bold"},
      {"CJK", "PingFangSC-Semibold"},
      {"Thai", "Thonburi-Bold"},
  };
  return table;
}

text::Descriptor descriptor(const Bundle& resources, std::string_view key) {
  // The mutex is not recursive, so nothing called below may come back into descriptor().
  std::lock_guard guard(lock());
  Descriptors& known = cache()[resources.root()];
  if (auto hit = known.find(key); hit != known.end()) return hit->second;
  std::optional<text::Descriptor> made;
  if (auto entry = files().find(key); entry != files().end()) {
    if (auto path = resources.find(entry->second, "", "fonts")) made = text::Descriptor::fromFile(*path);
  }
  if (!made) {
    // Names this system lacks are mapped to stand-ins by the bundle's alias file.
    if (auto aliases = resources.find("fonts", "conf")) text::FontConfig::useAliases(*aliases);
    // The local variable hides the function of the same name, so the qualifier is required.
    auto system = FontFiles::system().find(key);
    made = text::Descriptor::named(system != FontFiles::system().end() ? system->second : std::string(key));
  }
  // Results found by name are cached too, so a font file added later is not picked up while the
  // process runs.
  known.emplace(std::string(key), *made);
  return *made;
}

// Takes no lock itself, since descriptor() locks for each key. With keys "Jost" and "Gmarket",
// Jost is primary and Gmarket the only fallback. An empty list would make front() undefined.
text::Font font(const Bundle& resources, const std::vector<std::string>& keys, double size) {
  text::Descriptor primary = descriptor(resources, keys.front());
  std::vector<text::Descriptor> cascade;
  for (std::size_t i = 1; i < keys.size(); ++i) cascade.push_back(descriptor(resources, keys[i]));
  return text::Font::make(primary.withCascade(std::move(cascade)), size);
}

}  // namespace marquo::FontFiles
