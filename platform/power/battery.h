#pragma once
// The computer's internal battery, read from the kernel's power-supply folders
// (/sys/class/power_supply/<name>/). The engine reads it synchronously in a frame, at most
// once a minute, so a reading is a handful of small file reads and nothing more.
#include <filesystem>
#include <optional>

namespace marquo {

struct BatteryReading {
  double level = 0;       // 0 to 1
  bool charging = false;  // the supply reports "Charging"
  bool operator==(const BatteryReading&) const = default;
};

// The first internal battery, in name order, that reports a usable capacity: a supply of type
// "Battery" that is not a device's own (scope "Device": mice, keyboards), with energy or charge
// "now" and "full" above 0, else a "capacity" percentage. Absent when there is none.
std::optional<BatteryReading> readBattery();

// The folder that holds the supplies; "/sys/class/power_supply" unless set (tests set a folder
// of their own). Not thread-safe: set it before readings start.
void setPowerSupplyRoot(std::filesystem::path root);
const std::filesystem::path& powerSupplyRoot();

}  // namespace marquo
