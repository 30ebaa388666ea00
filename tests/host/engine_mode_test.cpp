// The host in engine mode on a private Xvfb screen of two monitors: a lit sign on each, and on
// SIGTERM the sound, the engine and the link stopped in that order, nothing left running.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>

#include "tests/host/host_run.h"

// Xlib last: its macros clash with C++ names.
#include "tests/fakes/x_server.h"
#include "tests/host/screen_probe.h"

namespace marquo {
namespace {

using namespace std::chrono_literals;

long indexOf(const std::vector<std::string>& lines, const std::string& line) {
  const auto found = std::find(lines.begin(), lines.end(), line);
  return found == lines.end() ? -1 : found - lines.begin();
}

TEST(UiHostEngine, LightsASignOnEveryMonitorAndStopsSoundEngineLinkInOrderOnSigterm) {
  fakes::XServer server(40, "1280x400x24");
  ASSERT_NE(server.display, nullptr) << "Xvfb did not start";
  ASSERT_TRUE(test::setTwoMonitors(server.display));
  const Window root = DefaultRootWindow(server.display);

  test::HostRun host(server.name, {"--engine"});
  ASSERT_GT(host.pid(), 0);
  // Both halves lit: each monitor's view draws the sign.
  double left = 0, right = 0;
  const bool lit = test::pollUntil(60s, [&] {
    left = test::litShare(server.display, root, 0, 0, 640, 400);
    right = test::litShare(server.display, root, 640, 0, 640, 400);
    return left > 0.004 && right > 0.004;
  });
  EXPECT_TRUE(lit) << "lit share left " << left << ", right " << right << "\n" << host.errors();

  host.signal(SIGTERM);
  const auto status = host.wait(30s);
  ASSERT_TRUE(status.has_value()) << "the host did not end on SIGTERM\n" << host.errors();
  EXPECT_EQ(*status, 0) << host.errors();

  const auto trace = host.trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "link start"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "engine start"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "sound start"), 1);
  const long sound = indexOf(trace, "sound stop"), engine = indexOf(trace, "engine stop"),
             link = indexOf(trace, "link stop");
  EXPECT_TRUE(sound >= 0 && sound < engine && engine < link) << ::testing::PrintToString(trace);
  EXPECT_EQ(host.sessionProcesses(), 0);
  // The host's windows are gone with it: both halves black again.
  EXPECT_EQ(test::litShare(server.display, root, 0, 0, 1280, 400), 0);
}

}  // namespace
}  // namespace marquo

namespace marquo {
namespace {

// The installer's reload: a running host ends its views in order and starts again on its own
// arguments, so the saver shows again from a freshly loaded plug-in.
TEST(UiHostEngine, ReloadsWhenAnotherHostOfItsDisplayAsksAndShowsTheSaverAgain) {
  fakes::XServer server(160, "640x200x24");
  ASSERT_NE(server.display, nullptr) << "Xvfb did not start";
  const Window root = DefaultRootWindow(server.display);
  test::HostRun host(server.name, {"--engine"});
  auto count = [&](const std::string& line) {
    const auto trace = host.trace();
    return std::count(trace.begin(), trace.end(), line);
  };
  ASSERT_TRUE(test::pollUntil(60s, [&] { return count("engine start") == 1; })) << host.errors();

  test::HostRun asking(server.name, {"--reload"});
  const auto asked = asking.wait(30s);
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(*asked, 0) << asking.errors();

  double lit = 0;
  EXPECT_TRUE(test::pollUntil(60s,
                              [&] {
                                lit = test::litShare(server.display, root, 0, 0, 640, 200);
                                return count("engine start") == 2 && lit > 0.004;
                              }))
      << "lit share " << lit << "\n"
      << host.errors();
  EXPECT_EQ(count("link stop"), 1);
  host.signal(SIGTERM);
  const auto status = host.wait(30s);
  ASSERT_TRUE(status.has_value()) << host.errors();
  EXPECT_EQ(*status, 0) << host.errors();
  EXPECT_EQ(count("link stop"), 2);
  EXPECT_EQ(host.sessionProcesses(), 0);
}

}  // namespace
}  // namespace marquo
