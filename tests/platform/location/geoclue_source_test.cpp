#include "platform/location/geoclue_source.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/log.h"

// These run against a real GeoClue that with_geoclue.sh sets up ("agent": with the demo agent,
// "no-agent": after it ended); without one, only the case without a system bus runs.
namespace marquo::location {
namespace {

std::string mode() {
  const char* value = std::getenv("MARQUO_GEOCLUE_TEST");
  return value != nullptr ? value : "";
}

struct Recorder : LocationSource::Delegate {
  std::vector<Authorization> answers;
  std::vector<Coordinate> locations;
  std::vector<std::string> unavailableReasons;

  void authorizationChanged(LocationSource& source) override { answers.push_back(source.authorization()); }
  void locationsUpdated(LocationSource&, const std::vector<Coordinate>& list) override {
    locations.insert(locations.end(), list.begin(), list.end());
  }
  void failed(LocationSource&, std::string_view) override {}
  void unavailable(LocationSource&, std::string_view reason) override {
    unavailableReasons.emplace_back(reason);
  }
};

// Runs the thread's GLib main context until `done`, or until a watchdog of 20 s gives up.
bool runUntil(const std::function<bool()>& done) {
  bool gaveUp = false;
  const guint watchdog = g_timeout_add_seconds(
      20,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &gaveUp);
  while (!done() && !gaveUp) g_main_context_iteration(nullptr, TRUE);
  if (!gaveUp) g_source_remove(watchdog);
  return done();
}

TEST(GeoClueSource, WithoutASystemBusItIsUnavailableAtOnce) {
  if (!mode().empty()) GTEST_SKIP() << "a system bus is running";
  ASSERT_EQ(setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/marquo-test-bus", 1), 0);
  log::Capture capture;
  Recorder recorder;
  GeoClueSource source("marquo-location-test");
  source.setDelegate(&recorder);
  source.requestAuthorization();
  EXPECT_TRUE(recorder.unavailableReasons.empty()) << "answers come from the main loop, not from the call";
  ASSERT_TRUE(runUntil([&] { return !recorder.unavailableReasons.empty(); }));
  EXPECT_EQ(recorder.unavailableReasons.size(), 1u);
  EXPECT_TRUE(recorder.answers.empty());
  EXPECT_EQ(source.authorization(), Authorization::NotDetermined);
  ASSERT_FALSE(capture.messages().empty());
  EXPECT_EQ(capture.messages()[0].rfind("Marquo location: asking GeoClue for a client failed: ", 0), 0u);
}

TEST(GeoClueSource, AStartedClientIsGrantedAndDeliversThePosition) {
  if (mode() != "agent") GTEST_SKIP() << "needs GeoClue and its agent (with_geoclue.sh)";
  Recorder recorder;
  GeoClueSource source("marquo-location-test", std::chrono::seconds(15));
  source.setDelegate(&recorder);
  source.requestAuthorization();
  ASSERT_TRUE(runUntil([&] { return !recorder.answers.empty() || !recorder.unavailableReasons.empty(); }));
  ASSERT_EQ(recorder.answers, std::vector<Authorization>{Authorization::Granted});
  source.startUpdates();
  ASSERT_TRUE(runUntil([&] { return !recorder.locations.empty(); }));
  EXPECT_NEAR(recorder.locations.back().latitude, -0.04, 1e-9);
  EXPECT_NEAR(recorder.locations.back().longitude, 126.98, 1e-9);
  source.stopUpdates();
}

TEST(GeoClueSource, AProgramThatIsNotAllowedIsDenied) {
  if (mode() != "agent") GTEST_SKIP() << "needs GeoClue and its agent (with_geoclue.sh)";
  Recorder recorder;
  GeoClueSource source("marquo-refused", std::chrono::seconds(15));
  source.setDelegate(&recorder);
  source.requestAuthorization();
  ASSERT_TRUE(runUntil([&] { return !recorder.answers.empty() || !recorder.unavailableReasons.empty(); }));
  EXPECT_EQ(recorder.answers, std::vector<Authorization>{Authorization::Denied});
  EXPECT_TRUE(recorder.unavailableReasons.empty());
}

TEST(GeoClueSource, WithoutAnAgentItGivesUpAfterItsOwnWait) {
  if (mode() != "no-agent") GTEST_SKIP() << "needs GeoClue without an agent (with_geoclue.sh)";
  Recorder recorder;
  GeoClueSource source("marquo-location-test", std::chrono::milliseconds(300));
  source.setDelegate(&recorder);
  source.requestAuthorization();
  ASSERT_TRUE(runUntil([&] { return !recorder.unavailableReasons.empty(); }));
  EXPECT_TRUE(recorder.answers.empty());
  EXPECT_EQ(source.authorization(), Authorization::NotDetermined);
}

}  // namespace
}  // namespace marquo::location
