// The host as an XScreenSaver hack: it draws the sign into the window it is handed, named on
// its command line or in $XSCREENSAVER_WINDOW, and ends on SIGTERM as XScreenSaver ends hacks.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>

#include "tests/host/host_run.h"

// Xlib last: its macros clash with C++ names.
#include "tests/fakes/x_server.h"
#include "tests/host/screen_probe.h"

namespace marquo {
namespace {

using namespace std::chrono_literals;

std::string hex(unsigned long window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

TEST(UiHostHack, DrawsIntoTheWindowItIsHandedAndEndsOnSigterm) {
  fakes::XServer server(60, "900x500x24");
  ASSERT_NE(server.display, nullptr) << "Xvfb did not start";
  // The window stands where XScreenSaver's would, away from the screen's corner.
  const Window window = server.window(640, 400);
  XMoveWindow(server.display, window, 200, 60);
  XSync(server.display, False);
  const std::string id = hex(window);
  struct Handover {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
  };
  const Handover handovers[] = {{"-window-id", {"-window-id", id}, {}},
                                {"--window-id", {"--window-id", id}, {}},
                                {"-root", {"-root"}, {{"XSCREENSAVER_WINDOW", id}}}};
  for (const Handover& handover : handovers) {
    SCOPED_TRACE(handover.name);
    test::HostRun host(server.name, handover.arguments, handover.environment);
    double inside = 0;
    const bool lit = test::pollUntil(60s, [&] {
      inside = test::litShare(server.display, window, 0, 0, 640, 400);
      return inside > 0.004;
    });
    EXPECT_TRUE(lit) << "lit share " << inside << "\n" << host.errors();
    // Nothing drawn outside the window it was handed.
    EXPECT_EQ(test::litShare(server.display, DefaultRootWindow(server.display), 0, 0, 200, 500), 0);
    host.signal(SIGTERM);
    const auto status = host.wait(30s);
    ASSERT_TRUE(status.has_value()) << host.errors();
    EXPECT_EQ(*status, 0) << host.errors();
    EXPECT_EQ(host.sessionProcesses(), 0);
    // The surface went with the view: the window is black again.
    EXPECT_EQ(test::litShare(server.display, window, 0, 0, 640, 400), 0);
  }
}

TEST(UiHostHack, RefusesAWindowIdThatNamesNoWindow) {
  fakes::XServer server(80, "64x64x24");
  ASSERT_NE(server.display, nullptr) << "Xvfb did not start";
  test::HostRun host(server.name, {"-window-id", "0x1fffff0"});
  const auto status = host.wait(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  EXPECT_NE(host.errors().find("no window 0x1fffff0"), std::string::npos) << host.errors();
  EXPECT_TRUE(host.trace().empty());
}

}  // namespace
}  // namespace marquo
