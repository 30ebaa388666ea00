// The host's command line: every mode, the hack's window ids as XScreenSaver hands them over,
// and a clear refusal of anything else.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/host_options.h"

namespace marquo::host {
namespace {

// One command line and what the parser must make of it. A row gives a mode when the line is
// accepted and none when it is refused.
struct Case {
  std::vector<std::string> arguments;
  std::optional<Mode> mode;  // none: refused
  // Compared for every accepted row, so a row that leaves it out also checks that its mode sets no
  // window.
  std::optional<unsigned long> window = std::nullopt;
};

TEST(HostOptions, ReadsEachModeAndRefusesWhatIsNotOne) {
  // Window ids are read in both notations: 0x1a00007 as hexadecimal, and 4194311 as decimal, which
  // is 0x400007. Zero, a sign or a stray letter refuses the line.
  const Case cases[] = {
      {{}, Mode::Engine},
      {{"--engine", "--seconds", "2.5"}, Mode::Engine},
      {{"--preview"}, Mode::Preview},
      {{"--settings", "x-apple.systempreferences:com.apple.ScreenSaver-Settings.extension"}, Mode::Preview},
      {{"--reload"}, Mode::Reload},
      {{"--settings"}, std::nullopt},
      {{"--window", "--bundle", "/tmp/Marquo.saver"}, Mode::Window},
      {{"-window-id", "0x1a00007"}, Mode::Hack, 0x1a00007},
      {{"--window-id", "4194311"}, Mode::Hack, 4194311},
      {{"--script", "calls.txt"}, Mode::Script},
      {{"--help"}, Mode::Help},
      {{"-window-id", "0x1a0000g"}, std::nullopt},
      {{"-window-id", "-5"}, std::nullopt},
      {{"-window-id", "0"}, std::nullopt},
      {{"-window-id"}, std::nullopt},
      {{"--seconds", "soon"}, std::nullopt},
      {{"--seconds", "-1"}, std::nullopt},
      {{"--preview", "--window"}, std::nullopt},
      {{"--bogus"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::string error;
    const auto options = parseOptions(c.arguments, error);
    // Stops the test on a mismatch, so past the refused branch both optionals hold a value and may
    // be dereferenced.
    ASSERT_EQ(options.has_value(), c.mode.has_value()) << error;
    if (!options) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options->mode, *c.mode);
    EXPECT_EQ(options->window, c.window);
  }
}

TEST(HostOptions, RootTakesTheWindowXScreenSaverNamesInItsEnvironment) {
  std::string error;
  setenv("XSCREENSAVER_WINDOW", "0x2c00003", 1);
  auto options = parseOptions({"-root"}, error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->mode, Mode::Hack);
  EXPECT_EQ(options->window, 0x2c00003ul);
  // Valid digits followed by other text are refused as a whole; the leading number is not taken.
  setenv("XSCREENSAVER_WINDOW", "0x2c00003; rm", 1);
  EXPECT_FALSE(parseOptions({"-root"}, error).has_value());
  unsetenv("XSCREENSAVER_WINDOW");
  // With the variable gone, -root is still accepted, but names no window.
  options = parseOptions({"-root"}, error);
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->window, std::nullopt);
}

}  // namespace
}  // namespace marquo::host
