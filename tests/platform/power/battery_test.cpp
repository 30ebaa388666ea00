/*
 * Builds a small imitation of the system's power supply folder and checks what readBattery() makes
 * of it. Each supply is a subfolder with one file per attribute, written by add(). The root folder
 * is a process-wide setting, so the fixture points it at a temporary folder and puts the former
 * value back after each test.
 */
#include "platform/power/battery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace marquo {
namespace {
namespace fs = std::filesystem;

using Supply = std::map<std::string, std::string>;  // attribute file -> content

class BatteryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test programs running at the same time out of each other's
    // folders.
    mRoot = fs::temp_directory_path() / ("power-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(mRoot);
    fs::create_directories(mRoot);
    // Must be read before the next line replaces it, or TearDown() would restore the temporary
    // folder.
    mSaved = powerSupplyRoot();
    setPowerSupplyRoot(mRoot);
  }
  void TearDown() override {
    setPowerSupplyRoot(mSaved);
    fs::remove_all(mRoot);
  }
  void add(const std::string& name, const Supply& files) {
    fs::create_directories(mRoot / name);
    for (const auto& [file, content] : files) std::ofstream(mRoot / name / file) << content << "\n";
  }

  fs::path mRoot;
  fs::path mSaved;
};

TEST_F(BatteryTest, ReadsTheFirstInternalBatteryWithACapacity) {
  add("AC", {{"type", "Mains"}, {"online", "1"}});
  // 30000000 / 40000000 gives the expected 0.75, which shows that the energy counters win over the
  // stated capacity of 70.
  add("BAT0", {{"type", "Battery"},
               {"status", "Charging"},
               {"energy_now", "30000000"},
               {"energy_full", "40000000"},
               {"capacity", "70"}});
  add("BAT1", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "10"}});
  add("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}});
  EXPECT_EQ(readBattery(), (BatteryReading{0.75, true}));
}

TEST_F(BatteryTest, FallsBackThroughChargeAndCapacity) {
  struct Case {
    const char* name;
    Supply files;
    std::optional<BatteryReading> reading;
  };
  // The counters come first, then the percentage. A full value of 0 cannot be divided by, so
  // capacity 80 gives 0.8, while 50 / 40 = 1.25 is held to 1.0. Full, Not charging and a missing
  // status all count as not charging.
  const Case cases[] = {
      {"charge counters",
       {{"type", "Battery"}, {"charge_now", "1000"}, {"charge_full", "4000"}, {"status", "Full"}},
       BatteryReading{0.25, false}},
      {"percentage only",
       {{"type", "Battery"}, {"capacity", "19"}, {"status", "Not charging"}},
       BatteryReading{0.19, false}},
      {"full of zero",
       {{"type", "Battery"}, {"energy_now", "5"}, {"energy_full", "0"}, {"capacity", "80"}},
       BatteryReading{0.8, false}},
      {"over full",
       {{"type", "Battery"}, {"energy_now", "50"}, {"energy_full", "40"}},
       BatteryReading{1.0, false}},
      {"garbage", {{"type", "Battery"}, {"capacity", "lots"}}, std::nullopt},
      {"device battery", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "50"}}, std::nullopt},
      {"not a battery", {{"type", "USB"}, {"capacity", "50"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Attribute files of the previous case would otherwise remain: the energy values of "over
    // full" would give "garbage" a reading.
    fs::remove_all(mRoot / "BAT0");
    add("BAT0", c.files);
    EXPECT_EQ(readBattery(), c.reading);
  }
}

TEST_F(BatteryTest, NoSuppliesOrNoFolderMeansNoBattery) {
  EXPECT_FALSE(readBattery());
  setPowerSupplyRoot(mRoot / "missing");
  EXPECT_FALSE(readBattery());
}

}  // namespace
}  // namespace marquo
