/*
 * Lists the supply folders under the root, sorts them, and returns the first whose attribute files
 * give a usable level. Each attribute passes through one reader that gives an empty string on
 * failure, so missing, unreadable and blank files count alike and the next measure or supply is
 * tried. The root is a function-local static, shared by setter and readings without a lock.
 */
#include "platform/power/battery.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace marquo {
namespace fs = std::filesystem;
namespace {

fs::path& rootPath() {
  static fs::path root = "/sys/class/power_supply";
  return root;
}

// The first line of an attribute file, without its newline; empty when unreadable.
std::string attribute(const fs::path& supply, const char* name) {
  std::ifstream file(supply / name);
  std::string line;
  if (file) std::getline(file, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::optional<double> number(const fs::path& supply, const char* name) {
  const std::string text = attribute(supply, name);
  double value = 0;
  // The pointer check below makes the number fill the whole text: "87" gives 87, "87%" gives
  // nothing. from_chars also accepts "inf" and "nan", hence the finite check.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ratio(const fs::path& supply, const char* now, const char* full) {
  const auto current = number(supply, now);
  const auto maximum = number(supply, full);
  if (!current || !maximum || *maximum <= 0 || *current < 0) return std::nullopt;
  return *current / *maximum;
}

std::optional<double> levelOf(const fs::path& supply) {
  if (auto level = ratio(supply, "energy_now", "energy_full")) return level;
  if (auto level = ratio(supply, "charge_now", "charge_full")) return level;
  if (auto percent = number(supply, "capacity"); percent && *percent >= 0) return *percent / 100.0;
  return std::nullopt;
}

}  // namespace

void setPowerSupplyRoot(fs::path root) {
  rootPath() = std::move(root);
}

const fs::path& powerSupplyRoot() {
  return rootPath();
}

std::optional<BatteryReading> readBattery() {
  std::vector<fs::path> supplies;
  std::error_code error;
  // With an error code, a missing root or a failed step ends the loop instead of throwing; the
  // folders gathered so far are still tried.
  for (fs::directory_iterator it(rootPath(), error), end; !error && it != end; it.increment(error)) {
    supplies.push_back(it->path());
  }
  std::sort(supplies.begin(), supplies.end());
  for (const fs::path& supply : supplies) {
    if (attribute(supply, "type") != "Battery" || attribute(supply, "scope") == "Device") continue;
    const std::optional<double> level = levelOf(supply);
    if (!level) continue;
    // A "now" above "full" is held at the top: 41 of 40 is 1.025 and becomes 1.
    return BatteryReading{std::clamp(*level, 0.0, 1.0), attribute(supply, "status") == "Charging"};
  }
  return std::nullopt;
}

}  // namespace marquo
