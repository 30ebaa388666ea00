// The now-showing report: once per change of the synced sign on show, again after a failure.
#include <gtest/gtest.h>

#include "engine/content/samples.h"
#include "tests/fakes/event_loop.h"
#include "tests/saver/link/link_fixture.h"

namespace marquo::testing {
namespace {

// Each test begins with a linked device that has finished its start, so the requests it sees are
// those its own ticks cause.
class NetLinkShowing : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    storeState(R"({"linked":true,"rev":3,"codeUntil":0,"docs":{)"
               R"("b1":{"kind":"block","body":"eyJpZCI6ImIxIn0="},)"
               R"("b2":{"kind":"block","body":"eyJpZCI6ImIyIn0="}}})",
               TOKEN);
    // The service's clock runs 1234.4 ms ahead of the loop's, which starts at 1704067200 s.
    once("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":3,"now":1704067201234.4})");
    answerPairedDevice();
    make().start();
    settle();
    // The start's own traffic is dropped here, so awaitRequests and requests()[0] count from the
    // first report.
    service.clearRequests();
  }

  // Keeps the PATCH bodies in order of arrival. A body that is no JSON becomes a null value rather
  // than being skipped, so the count still tells how many reports went out.
  std::vector<json::Value> reports() const {
    std::vector<json::Value> bodies;
    for (const fakes::RecordedRequest& request : service.requests()) {
      if (request.method == "PATCH") bodies.push_back(json::parseValue(request.body).value_or(json::Value()));
    }
    return bodies;
  }
};

TEST_F(NetLinkShowing, ReportsEachChangeOnceWithTheServiceTime) {
  engine.shown = "b1";
  loop.advance(1);
  awaitRequests(1);
  loop.advance(3);  // the same sign: nothing more
  engine.shown = Samples::saverId();
  loop.advance(1);  // the saver's own sign is never reported
  engine.shown = "not-synced";
  loop.advance(1);
  engine.shown = "b2";
  // The program is not part of the sign on show. The report takes it from the source of the
  // engine's content, so that is changed before the tick.
  SignContent playing = engine.content();
  playing.source = Source::program("p1");
  engine.setContent(playing);
  loop.advance(1);
  awaitRequests(2);
  const std::vector<json::Value> sent = reports();
  ASSERT_EQ(sent.size(), 2u);
  // One second after the start the loop stands at 1704067201 s, and the service's lead of 1234.4
  // ms makes 1704067202234 in whole milliseconds. The second report comes after 1+3+1+1+1 = 7 s,
  // hence 1704067208234.
  EXPECT_EQ(sent[0], json::Value::parse(R"({"nowShowing":{"block":"b1","at":1704067202234}})"));
  EXPECT_EQ(sent[1],
            json::Value::parse(R"({"nowShowing":{"block":"b2","at":1704067208234,"program":"p1"}})"));
  EXPECT_EQ(service.requests()[0].header("Authorization"), "Bearer tok-7Qx");
}

TEST_F(NetLinkShowing, AFailedReportIsSentAgainOnALaterTick) {
  once("PATCH", "/api/v1/device", 500, "{}");
  engine.shown = "b1";
  loop.advance(1);
  awaitRequests(1);
  // The request's arrival does not mean that its answer was handled. The tick below sends b1 again
  // only once the failure has emptied reported(), so the test waits for that first.
  ASSERT_TRUE(fakes::spinUntil([&] { return !link->reported().has_value(); }));
  loop.advance(1);
  awaitRequests(2);
  EXPECT_EQ(reports().size(), 2u);
  EXPECT_EQ(link->reported(), "b1");
}

TEST_F(NetLinkShowing, ARefusedReportUnpairsTheDeviceAndDropsItsToken) {
  once("PATCH", "/api/v1/device", 401, "{}");
  engine.shown = "b1";
  loop.advance(1);
  ASSERT_TRUE(fakes::spinUntil([&] { return !link->saved().token.has_value(); }));
  EXPECT_FALSE(link->saved().linked);
  EXPECT_EQ(hub.closes, 1);
  // The token must be gone from the credential store too, or the next start would find it again.
  EXPECT_FALSE(vault->read(std::nullopt).has_value());
}

}  // namespace
}  // namespace marquo::testing
