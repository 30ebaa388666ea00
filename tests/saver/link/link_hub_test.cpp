// The link's push channel: the real hub against the loopback service's websocket, and the
// reconnection back-off on the manual clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "saver/hub/hub.h"
#include "tests/fakes/event_loop.h"
#include "tests/saver/link/link_fixture.h"

namespace marquo::testing {
namespace {

int linesHolding(const log::Capture& capture, const std::string& text) {
  const std::vector<std::string> lines = capture.messages();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

// A paired link over the real hub; reconnection waits at the middle of their window unless a
// test draws otherwise.
class NetLinkHub : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    service.setSocketPath("/marquo/hub/sign");
    storePaired();
    answerPairedDevice();
  }

  // Starts the link and waits until its hub is connected.
  void startConnected() {
    const std::size_t before = service.sockets().size();
    make(realHub, [this] { return draw; }).start();
    settle();
    awaitSocket(before + 1);
    answerHandshake();
  }

  void awaitSocket(std::size_t count) {
    ASSERT_TRUE(fakes::spinUntil(
        [&] { return service.sockets().size() >= count && !service.sockets()[count - 1].texts.empty(); }));
  }

  void answerHandshake() {
    ASSERT_TRUE(service.sendRecords({"{}"}));
    ASSERT_TRUE(fakes::spinUntil([&] { return realHub.connected(); }));
  }

  // How many requests of the sync chain's first step the service has seen.
  std::size_t chains() const {
    const std::vector<std::string> lines = seen();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "GET /api/v1/device"));
  }

  double draw = 0.5;
  Hub realHub{loop, service.authorityPem()};
};

TEST_F(NetLinkHub, OneMessageWithTheAnswerAnInvocationAndAPingConnectsAndSyncsOnce) {
  make(realHub).start();
  settle();
  awaitSocket(1);
  EXPECT_EQ(service.sockets()[0].query, "access_token=tok-7Qx");
  EXPECT_EQ(linesHolding(logs, "hub open"), 1);
  ASSERT_EQ(chains(), 1u);

  ASSERT_TRUE(service.sendRecords(
      {"{}", R"({"type":1,"target":"SignChanged","arguments":["b1"]})", R"({"type":6})"}));
  ASSERT_TRUE(fakes::spinUntil([&] { return chains() == 2; }));
  settle();
  EXPECT_TRUE(realHub.connected());
  EXPECT_EQ(linesHolding(logs, "hub SignChanged"), 1);
  EXPECT_EQ(chains(), 2u);

  // While connected the minute tick resets the tries and polls nothing.
  const std::size_t before = service.requests().size();
  loop.advance(60);
  EXPECT_EQ(link->tries(), 0);
  EXPECT_EQ(service.requests().size(), before);
  for (const std::string& line : logs.messages()) EXPECT_EQ(line.find(TOKEN), std::string::npos) << line;
}

TEST_F(NetLinkHub, ARefusedHandshakeOrACloseRecordIsLostOnceAndReconnectsWithinTheBackOffWindow) {
  struct Case {
    const char* name;
    std::string record;
  };
  for (const Case& c : {Case{"refused handshake", R"({"error":"Handshake was canceled."})"},
                        Case{"close record", R"({"type":7})"}}) {
    SCOPED_TRACE(c.name);
    startConnected();
    logs.clear();
    const std::size_t sockets = service.sockets().size();
    ASSERT_TRUE(service.sendRecords({c.record}));
    ASSERT_TRUE(fakes::spinUntil([&] { return service.sockets().back().closeCode.has_value(); }));
    EXPECT_EQ(service.sockets().back().closeCode, 1000);
    EXPECT_FALSE(realHub.active());
    EXPECT_EQ(linesHolding(logs, "hub lost"), 1);
    EXPECT_EQ(link->tries(), 1);

    // The first reconnection waits between 15 and 30 seconds: 22.5 at the middle draw.
    loop.advance(15);
    EXPECT_FALSE(realHub.active());
    loop.advance(15);
    EXPECT_TRUE(realHub.active());
    awaitSocket(sockets + 1);
    EXPECT_EQ(linesHolding(logs, "hub lost"), 1);
    link->stop();
  }
}

TEST_F(NetLinkHub, ADroppedConnectionIsSurvivedWithAReconnectionAndNothingLost) {
  startConnected();
  const Link::Saved before = link->saved();
  service.dropConnections();
  ASSERT_TRUE(fakes::spinUntil([&] { return !realHub.active(); }));
  EXPECT_EQ(linesHolding(logs, "hub lost"), 1);

  loop.advance(30);
  awaitSocket(2);
  answerHandshake();
  ASSERT_TRUE(service.sendRecords({R"({"type":1,"target":"SignChanged"})"}));
  ASSERT_TRUE(fakes::spinUntil([&] { return chains() == 2; }));
  settle();
  EXPECT_EQ(service.sockets()[1].query, "access_token=tok-7Qx");
  EXPECT_TRUE(link->saved().docs == before.docs);
  EXPECT_EQ(link->saved().token, before.token);
  EXPECT_EQ(link->saved().rev, 3);
  const std::vector<std::string> lines = seen();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "POST /api/v1/devices/register"), 0);
}

// The back-off at the extremes of the random draw, through the link's lost-hub handler.
using NetLinkBackOff = LinkFixture;

TEST_F(NetLinkBackOff, ReconnectionWaitsSpanFifteenToThirtySecondsFirstThenThirtyToSixty) {
  struct Case {
    double draw;
    std::vector<double> waits;  // of the first, second and sixth reconnection
  };
  for (const Case& c : {Case{0.0, {15, 30, 30}}, Case{1.0, {30, 60, 60}}}) {
    SCOPED_TRACE(c.draw);
    storePaired();
    answerPairedDevice();
    make(hub, [&] { return c.draw; }).start();
    settle();
    ASSERT_EQ(hub.openings.size(), 1u);
    std::vector<double> waits;
    for (int attempt = 0; attempt < 6; ++attempt) {
      const std::size_t opened = hub.openings.size();
      hub.socket = false;
      hub.handlers.lost();
      double waited = 0;
      while (hub.openings.size() == opened && waited < 120) {
        loop.advance(0.5);
        waited += 0.5;
      }
      if (attempt < 2 || attempt == 5) waits.push_back(waited);
    }
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(link->tries(), 6);
    hub.acknowledged = true;  // the minute tick finds the hub connected: the count starts again
    loop.advance(60);
    EXPECT_EQ(link->tries(), 0);
    link->stop();
    hub = RecordingHub();
  }
}

TEST_F(NetLinkBackOff, AHubLostAfterStopSchedulesNoReconnection) {
  storePaired();
  answerPairedDevice();
  make().start();
  settle();
  ASSERT_EQ(hub.openings.size(), 1u);
  HubChannel::Handlers handlers = hub.handlers;
  link->stop();
  handlers.lost();
  loop.advance(600);
  EXPECT_EQ(hub.openings.size(), 1u);
  EXPECT_EQ(link->tries(), 0);
}

TEST(BackOff, DoublingStopsAtTheLongestStepWhateverTheTries) {
  BackOff backOff({30, 60}, [] { return 1.0; });
  for (int attempt = 0; attempt < 5000; ++attempt) backOff.next();
  EXPECT_EQ(backOff.next(), 60);
  backOff.reset();
  EXPECT_EQ(backOff.tries(), 0);
  EXPECT_EQ(backOff.next(), 30);
}

}  // namespace
}  // namespace marquo::testing
