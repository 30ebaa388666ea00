#include "engine/text/font_files.h"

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

std::map<std::string, text::Descriptor, std::less<>>& cache() {
  static std::map<std::string, text::Descriptor, std::less<>> shared;
  return shared;
}

// The bundle is read and replaced apart from the descriptor lock.
std::mutex& bundleLock() {
  static std::mutex shared;
  return shared;
}

std::optional<Bundle>& currentBundle() {
  static std::optional<Bundle> shared;
  return shared;
}

void anchor() {}

}  // namespace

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

const std::map<std::string, std::string, std::less<>>& system() {
  static const std::map<std::string, std::string, std::less<>> table{
      {"Futura", "Futura-Bold"},
      {"CJK", "PingFangSC-Semibold"},
      {"Thai", "Thonburi-Bold"},
  };
  return table;
}

text::Descriptor descriptor(std::string_view key) {
  std::lock_guard guard(lock());
  auto& known = cache();
  if (auto hit = known.find(key); hit != known.end()) return hit->second;
  Bundle resources = bundle();
  std::optional<text::Descriptor> made;
  if (auto entry = files().find(key); entry != files().end()) {
    if (auto path = resources.find(entry->second, "", "fonts")) made = text::Descriptor::fromFile(*path);
  }
  if (!made) {
    // Names this system lacks are mapped to stand-ins by the bundle's alias file.
    if (auto aliases = resources.find("fonts", "conf")) text::FontConfig::useAliases(*aliases);
    auto system = FontFiles::system().find(key);
    made = text::Descriptor::named(system != FontFiles::system().end() ? system->second : std::string(key));
  }
  known.emplace(std::string(key), *made);
  return *made;
}

text::Font font(const std::vector<std::string>& keys, double size) {
  text::Descriptor primary = descriptor(keys.front());
  std::vector<text::Descriptor> cascade;
  for (std::size_t i = 1; i < keys.size(); ++i) cascade.push_back(descriptor(keys[i]));
  return text::Font::make(primary.withCascade(std::move(cascade)), size);
}

Bundle bundle() {
  std::lock_guard guard(bundleLock());
  auto& current = currentBundle();
  if (!current) current = Bundle::containing(reinterpret_cast<const void*>(&anchor));
  return *current;
}

void setBundle(Bundle replacement) {
  std::lock_guard guard(bundleLock());
  currentBundle() = std::move(replacement);
}

}  // namespace marquo::FontFiles
