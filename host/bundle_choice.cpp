/*
 * Picks the plug-in bundle to load by walking the wallpaper store's property list down to a file
 * URL, turning that into a path and checking it on disk. Each step of the walk yields nothing when
 * the one before it did, so an absent, unreadable or oddly shaped store ends in the same empty
 * result. The fallbacks, the given path and then the built-in one, are returned without a check.
 */
#include "host/bundle_choice.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/plist/property_list.h"

namespace marquo::host {
namespace {

constexpr std::string_view kScreenSaverProvider = "com.apple.wallpaper.choice.screen-saver";

std::optional<std::filesystem::path> storePath() {
  if (const char* index = std::getenv("MARQUO_INDEX")) {
    if (!*index) return std::nullopt;
    return std::filesystem::path(index);
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    // Without HOME the account database gives the home; getpwuid returns null for a user id that
    // has no entry.
    const passwd* account = getpwuid(getuid());
    home = account ? account->pw_dir : nullptr;
  }
  if (!home || !*home) return std::nullopt;
  return std::filesystem::path(home) / "Library/Application Support/com.apple.wallpaper/Store/Index.plist";
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  char buffer[65536];
  // The last read comes up short and fails, so gcount is what keeps its bytes: a file of 70000
  // bytes arrives as 65536 and then 4464.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
    bytes.insert(bytes.end(), buffer, buffer + file.gcount());
  return bytes;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::filesystem::path> filePath(const std::string& url) {
  static constexpr std::string_view kScheme = "file://";
  if (url.rfind(kScheme, 0) != 0 || url.size() <= kScheme.size() || url[kScheme.size()] != '/')
    return std::nullopt;
  std::string path;
  for (std::size_t i = kScheme.size(); i < url.size(); ++i) {
    if (url[i] != '%') {
      path += url[i];
      continue;
    }
    // Both digits must lie inside the text, so a cut-off "%2" at the end is refused. For "%20" the
    // values 2 and 0 give 2 * 16 + 0 = 32, a space.
    const int high = i + 2 < url.size() ? hexValue(url[i + 1]) : -1;
    const int low = i + 2 < url.size() ? hexValue(url[i + 2]) : -1;
    // A NUL would end the path early wherever it is used as a C string.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Folds "." and ".." by text alone, without looking at the disk or following links.
  return std::filesystem::path(path).lexically_normal();
}

std::optional<std::filesystem::path> idleChoiceBundle() {
  const auto store = storePath();
  const auto bytes = store ? readFile(*store) : std::nullopt;
  const auto tree = bytes ? plist::read(*bytes) : std::nullopt;
  const plist::Dictionary* top = tree ? tree->as<plist::Dictionary>() : nullptr;
  const plist::Dictionary* all = top ? top->findDictionary("AllSpacesAndDisplays") : nullptr;
  const plist::Dictionary* idle = all ? all->findDictionary("Idle") : nullptr;
  const plist::Dictionary* content = idle ? idle->findDictionary("Content") : nullptr;
  const plist::Value* choices = content ? content->find("Choices") : nullptr;
  const plist::Array* list = choices ? choices->as<plist::Array>() : nullptr;
  if (!list) return std::nullopt;
  for (const plist::Value& item : *list) {
    const plist::Dictionary* choice = item.as<plist::Dictionary>();
    const plist::Value* provider = choice ? choice->find("Provider") : nullptr;
    const std::string* providerName = provider ? provider->as<std::string>() : nullptr;
    // Choices of other providers are skipped, but the first screen-saver choice decides: if its
    // configuration can't be read, later choices aren't tried.
    if (!providerName || *providerName != kScreenSaverProvider) continue;
    const plist::Value* configuration = choice->find("Configuration");
    const plist::Data* data = configuration ? configuration->as<plist::Data>() : nullptr;
    // The configuration is a property list held as bytes inside the outer one, so it needs a read
    // of its own.
    const auto decoded = data ? plist::read(*data) : std::nullopt;
    const plist::Dictionary* settings = decoded ? decoded->as<plist::Dictionary>() : nullptr;
    const plist::Dictionary* module = settings ? settings->findDictionary("module") : nullptr;
    const plist::Value* relative = module ? module->find("relative") : nullptr;
    const std::string* address = relative ? relative->as<std::string>() : nullptr;
    return address ? filePath(*address) : std::nullopt;
  }
  return std::nullopt;
}

std::filesystem::path chooseBundle(const std::optional<std::filesystem::path>& given) {
  if (const auto chosen = idleChoiceBundle()) {
    std::error_code error;
    // Given an error code, the check returns false instead of throwing when the path can't be
    // examined.
    if (std::filesystem::is_regular_file(*chosen / "Contents" / "Info.plist", error)) return *chosen;
    std::fprintf(stderr, "marquo-host: the wallpaper store's screen saver %s is not a bundle; not loaded\n",
                 chosen->c_str());
  }
  if (given) return *given;
  return MARQUO_BUILD_BUNDLE;
}

}  // namespace marquo::host
