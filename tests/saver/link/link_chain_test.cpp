// The sync chain against the loopback web service.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/json/json.h"
#include "tests/fakes/event_loop.h"
#include "tests/saver/link/link_fixture.h"

namespace marquo::testing {
namespace {

using NetLinkChain = LinkFixture;

json::Value bodyOf(const fakes::RecordedRequest& request) {
  // A body that does not parse becomes a default Value, so it shows up as a failed comparison.
  return json::parseValue(request.body).value_or(json::Value());
}

bool anyLineHolds(const log::Capture& capture, const std::string& text) {
  for (const std::string& line : capture.messages()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// With no token stored the chain begins by registering, and since the service then reports the
// device as unlinked, it ends by asking for a pairing code.
TEST_F(NetLinkChain, FirstStartRegistersThenOpensTheHubAndReadsTheDeviceWithTheBearer) {
  always("POST", "/api/v1/devices/register", 201, R"({"token":"tok-7Qx","deviceId":42})");
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":false,"appVersion":"1.0.0"}})");
  always("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":0})");
  always("POST", "/api/v1/device/code", 200, R"({"code":"K7P2XM","expiresAt":"2024-01-01T00:10:00-05:00"})");
  make().start();
  settle();

  EXPECT_EQ(seen(), (std::vector<std::string>{"POST /api/v1/devices/register", "GET /api/v1/device",
                                              "GET /api/v1/sync?since=0", "POST /api/v1/device/code"}));
  const std::vector<fakes::RecordedRequest> requests = service.requests();
  EXPECT_EQ(bodyOf(requests[0]),
            json::Value::parse(R"({"name":"Mac","platform":"mac-saver","appVersion":"1.0.0"})"));
  // Registering is what yields the token, so this request goes out without one; the bearer loop
  // below starts at 1 for the same reason.
  EXPECT_FALSE(requests[0].header("Authorization").has_value());
  for (const fakes::RecordedRequest& request : requests) {
    EXPECT_EQ(request.header("Content-Type"), "application/json") << request.path;
  }
  for (std::size_t i = 1; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].header("Authorization"), "Bearer tok-7Qx") << requests[i].path;
  }
  ASSERT_EQ(hub.openings.size(), 1u);  // after the register chain, before the device state
  EXPECT_EQ(hub.openings[0].base, service.baseAddress() + "/marquo");
  EXPECT_EQ(hub.openings[0].token, TOKEN);

  EXPECT_EQ(link->saved().token, TOKEN);
  EXPECT_EQ(link->saved().code, "K7P2XM");
  EXPECT_DOUBLE_EQ(link->saved().codeUntil, 1704085800);  // 05:10 UTC
  EXPECT_TRUE(link->reachable());
  EXPECT_TRUE(anyLineHolds(logs, "registered device 42"));
  EXPECT_TRUE(anyLineHolds(logs, "sync rev=0 docs=0 linked=false"));
  EXPECT_TRUE(anyLineHolds(logs, "code issued"));

  // The token is in the credential store, never among the defaults or in a log line.
  EXPECT_EQ(vault->read(std::nullopt), TOKEN);
  EXPECT_EQ(defaultsText().find(TOKEN), std::string::npos);
  for (const std::string& line : logs.messages()) EXPECT_EQ(line.find(TOKEN), std::string::npos) << line;
}

TEST_F(NetLinkChain, ReportsTheVersionOnlyWhenTheServiceHoldsAnotherAndSyncsEverythingAfter) {
  storePaired(5);
  // The first device request gets this older version and later ones the standing answers. The
  // second read therefore finds 1.0.0, so the chain sends no further PATCH and goes on to a sync
  // from 0.
  once("GET", "/api/v1/device", 200, R"({"device":{"linked":true,"appVersion":"0.9"}})");
  answerPairedDevice();
  make().refresh();
  settle();

  EXPECT_EQ(seen(), (std::vector<std::string>{"GET /api/v1/device", "PATCH /api/v1/device",
                                              "GET /api/v1/device", "GET /api/v1/sync?since=0"}));
  EXPECT_EQ(bodyOf(service.requests()[1]), json::Value::parse(R"({"appVersion":"1.0.0"})"));
  EXPECT_TRUE(anyLineHolds(logs, "appVersion 0.9 -> 1.0.0"));
  EXPECT_EQ(link->saved().rev, 3);
  EXPECT_TRUE(hub.openings.empty());  // a link that was not started opens no hub
}

TEST_F(NetLinkChain, ADeviceWithoutVersionIsReportedWithADash) {
  storePaired(5);
  once("GET", "/api/v1/device", 200, R"({"device":{"linked":true}})");
  answerPairedDevice();
  make().refresh();
  settle();
  EXPECT_TRUE(anyLineHolds(logs, "appVersion - -> 1.0.0"));
  // A missing version counts as a different one, so the same report and full sync follow.
  EXPECT_EQ(seen().back(), "GET /api/v1/sync?since=0");
}

TEST_F(NetLinkChain, SyncMergesChangesAndDeletionsAndSkipsBadElementsOneByOne) {
  // Bodies are stored in encoded form, while saved() gives them back as JSON text, as the check on
  // b shows.
  storeState(R"({"linked":true,"rev":4,"codeUntil":0,"docs":{)"
             R"("a":{"kind":"block","body":"eyJpZCI6ImEifQ=="},)"
             R"("b":{"kind":"block","body":"eyJpZCI6ImIifQ=="},)"
             R"("c":{"kind":"block","body":"eyJpZCI6ImMifQ=="}}})",
             TOKEN);
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":true,"appVersion":"1.0.0"}})");
  // Element by element: a is deleted; b has no body, so its stored copy stays; 7, "x", the numeric
  // id and e, which has no kind, are skipped; d is added; c is replaced along with its kind. That
  // leaves b, c and d, and the bad elements do not keep the revision from moving from 4 to 9.
  once("GET", "/api/v1/sync", 200,
       R"({"rev":9,"documents":[{"id":"a","kind":"block","deleted":true},{"id":"b","kind":"block"},7,"x",)"
       R"({"id":"d","kind":"block","body":{"id":"d","effect":"snow"}},{"id":5,"kind":"block","body":{}},)"
       R"({"id":"e","body":{}},{"id":"c","kind":"program","body":{"id":"c","name":"n","items":[]}}]})");
  make().refresh();
  settle();
  const Link::Saved& saved = link->saved();
  EXPECT_EQ(saved.rev, 9);
  EXPECT_FALSE(saved.docs.contains("a"));
  EXPECT_EQ(saved.docs.at("b"), (LinkDoc{"block", R"({"id":"b"})"}));
  EXPECT_EQ(saved.docs.at("c"), (LinkDoc{"program", R"({"id":"c","name":"n","items":[]})"}));
  EXPECT_EQ(saved.docs.at("d"), (LinkDoc{"block", R"({"id":"d","effect":"snow"})"}));
  EXPECT_EQ(saved.docs.size(), 3u);
  EXPECT_EQ(seen().back(), "GET /api/v1/sync?since=4");

  // A smaller revision keeps the stored one; an answer without a list changes nothing at all.
  once("GET", "/api/v1/sync", 200, R"({"rev":2,"documents":[{"id":"f","kind":"block","body":{}}]})");
  once("GET", "/api/v1/sync", 200, R"({"rev":20,"documents":{"id":"g","kind":"block","body":{}}})");
  // Each refresh uses up one queued answer, in the order given. f is merged although its answer's
  // revision 2 is below 9; in the other answer documents is an object, so both g and revision 20
  // are passed over.
  link->refresh();
  settle();
  EXPECT_EQ(link->saved().rev, 9);
  EXPECT_TRUE(link->saved().docs.contains("f"));
  link->refresh();
  settle();
  EXPECT_EQ(seen().back(), "GET /api/v1/sync?since=9");
  EXPECT_EQ(link->saved().rev, 9);
  EXPECT_FALSE(link->saved().docs.contains("g"));
}

TEST_F(NetLinkChain, APairingObservedEmptiesTheDocumentsAndSyncsAllAgainWithoutACode) {
  // The stored state says unlinked and the service says linked, and that change is what counts as
  // a pairing. The stored revision 6 and document a are given up, so the sync asks from 0, and
  // then the chain runs once more. Its second sync asks from 0 too, because the first answer
  // carried revision 0.
  storeState(R"({"linked":false,"rev":6,"codeUntil":0,"code":"OLDOLD","docs":{)"
             R"("a":{"kind":"block","body":"eyJpZCI6ImEifQ=="}}})",
             TOKEN);
  always("GET", "/api/v1/device", 200,
         R"({"device":{"linked":true,"appVersion":"1.0.0","play":{"kind":"random"},"settings":[1],"x":0}})");
  always("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":0})");
  make().refresh();
  settle();
  EXPECT_EQ(seen(), (std::vector<std::string>{"GET /api/v1/device", "GET /api/v1/sync?since=0",
                                              "GET /api/v1/device", "GET /api/v1/sync?since=0"}));
  EXPECT_TRUE(link->saved().linked);
  EXPECT_TRUE(link->saved().docs.empty());
  EXPECT_FALSE(link->saved().code.has_value());
  // play and settings are kept as the JSON text of what the service sent, whatever its shape:
  // settings is an array here and is stored as it came.
  EXPECT_EQ(link->saved().play, R"({"kind":"random"})");
  EXPECT_EQ(link->saved().settings, "[1]");
}

TEST_F(NetLinkChain, APairingCodeRefusedWith409RunsTheChainOnceMore) {
  storeState(R"({"linked":false,"rev":0,"codeUntil":0,"docs":{}})", TOKEN);
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":false,"appVersion":"1.0.0"}})");
  always("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":0})");
  once("POST", "/api/v1/device/code", 409, "{}");
  once("POST", "/api/v1/device/code", 200, R"({"code":"Q4W8ZT","expiresAt":"2024-01-01T00:10:00.500Z"})");
  make().refresh();
  settle();
  // The repeat begins with the device read and not with the code request alone, so a device linked
  // in the meantime would be noticed before another code is asked for.
  EXPECT_EQ(seen(), (std::vector<std::string>{"GET /api/v1/device", "GET /api/v1/sync?since=0",
                                              "POST /api/v1/device/code", "GET /api/v1/device",
                                              "GET /api/v1/sync?since=0", "POST /api/v1/device/code"}));
  EXPECT_EQ(link->saved().code, "Q4W8ZT");
  // 1704067200 is midnight UTC on 2024-01-01; ten minutes and half a second later is 1704067800.5.
  EXPECT_DOUBLE_EQ(link->saved().codeUntil, 1704067800.5);
}

TEST_F(NetLinkChain, APairingCodeRefusedAgainAndAgainWaitsForTheMinuteTick) {
  storeState(R"({"linked":false,"rev":0,"codeUntil":0,"docs":{}})", TOKEN);
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":false,"appVersion":"1.0.0"}})");
  always("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":0})");
  always("POST", "/api/v1/device/code", 409, "{}");
  make().start();
  settle();
  auto codeRequests = [&] {
    const std::vector<std::string> lines = seen();
    return std::count(lines.begin(), lines.end(), "POST /api/v1/device/code");
  };
  // A run allows itself one repeat after a 409, which makes two requests. As the service refuses
  // every time here, an unlimited repeat would never settle. The minute tick starts afresh and
  // adds two more.
  EXPECT_EQ(codeRequests(), 2);
  loop.advance(60);
  settle();
  EXPECT_EQ(codeRequests(), 4);
}

TEST_F(NetLinkChain, AnUnreadableExpiryGivesNoTimeSoTheNextMinuteFetchesACodeAgain) {
  storeState(R"({"linked":false,"rev":0,"codeUntil":0,"docs":{}})", TOKEN);
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":false,"appVersion":"1.0.0"}})");
  always("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":0})");
  once("POST", "/api/v1/device/code", 200, R"({"code":"AAAAAA","expiresAt":"next week"})");
  // 00:30 at -05:00 is 05:30 UTC, ahead of the loop's clock, which starts at midnight UTC. With
  // the sign turned round it would be 19:30 the day before, and the code would count as expired at
  // the next tick.
  once("POST", "/api/v1/device/code", 200, R"({"code":"BBBBBB","expiresAt":"2024-01-01T00:30:00-05:00"})");
  make().start();
  settle();
  // Zero lies in the past, so the code issued with the unreadable expiry counts as run out when
  // the minute tick comes.
  EXPECT_EQ(link->saved().codeUntil, 0);
  hub.acknowledged = true;  // even with a live hub an unpaired device without a valid code asks
  loop.advance(60);
  settle();
  EXPECT_EQ(link->saved().code, "BBBBBB");
  // A code valid for half an hour, read across a negative offset, is not replaced each minute.
  loop.advance(60);
  EXPECT_FALSE(link->busy());  // no chain was started
}

TEST_F(NetLinkChain, ThreeRefreshesDuringAChainGiveExactlyOneMoreChain) {
  storePaired();
  answerPairedDevice();
  Link& made = make();
  made.refresh();
  // The first call started a chain; this one and the two after it arrive while it runs and fold
  // into a single repeat, so two chains run instead of four.
  made.refresh();
  made.refresh();
  made.refresh();
  settle();
  EXPECT_EQ(seen(), (std::vector<std::string>{"GET /api/v1/device", "GET /api/v1/sync?since=3",
                                              "GET /api/v1/device", "GET /api/v1/sync?since=3"}));
}

TEST_F(NetLinkChain, ARefusedTokenDropsTheStateClosesTheHubAndTheNextChainRegistersAnew) {
  storePaired();
  answerPairedDevice();
  make().start();
  settle();
  ASSERT_EQ(hub.openings.size(), 1u);
  hub.acknowledged = true;

  once("GET", "/api/v1/device", 401, "{}");
  link->refresh();
  settle();
  EXPECT_EQ(hub.closes, 1);
  EXPECT_EQ(hub.openings.size(), 1u);  // the failed chain opens nothing
  EXPECT_FALSE(link->saved().token.has_value());
  EXPECT_FALSE(link->saved().linked);
  EXPECT_TRUE(link->saved().docs.empty());
  // The refused token has to leave the credential store as well as the saved state, or it could be
  // read from there and used again.
  EXPECT_FALSE(vault->read(std::nullopt).has_value());
  EXPECT_TRUE(anyLineHolds(logs, "token refused: starting over"));

  always("POST", "/api/v1/devices/register", 200, R"({"token":"tok-NEW","deviceId":43})");
  loop.advance(60);  // the minute tick, with no live hub, runs the chain
  settle();
  EXPECT_EQ(link->saved().token, "tok-NEW");
  EXPECT_EQ(vault->read(std::nullopt), "tok-NEW");
}

TEST_F(NetLinkChain, ALateRefusalOfAnOldTokenLeavesTheNewTokenAlone) {
  storePaired();
  once("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":3,"now":1704067200000})");
  answerPairedDevice();
  make().start();
  settle();
  // A now-showing report sent with the old token is answered late, with 401, after the device
  // has been refused and registered anew.
  service.answer("PATCH", "/marquo/api/v1/device",
                 fakes::Answer::delayed(std::chrono::milliseconds(800), 401, "{}"));
  engine.shown = "b1";
  loop.advance(1);
  // The report counts as made once it is sent: reported() already holds b1 while the answer is
  // still held back for 800 ms.
  ASSERT_EQ(link->reported(), "b1");

  // From here to the check for tok-NEW everything has to fit into the 800 ms delay. Otherwise the
  // late 401 would arrive before there is a new token for it to harm, and the test would not cover
  // the case it is meant for.
  once("GET", "/api/v1/device", 401, "{}");
  link->refresh();
  settle();
  ASSERT_FALSE(link->saved().token.has_value());
  always("POST", "/api/v1/devices/register", 200, R"({"token":"tok-NEW","deviceId":43})");
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":false,"appVersion":"1.0.0"}})");
  always("POST", "/api/v1/device/code", 200, R"({"code":"N3WC0D","expiresAt":"2024-01-01T01:00:00Z"})");
  link->refresh();
  settle();
  ASSERT_EQ(link->saved().token, "tok-NEW");
  // The failed report clears what was reported; the refusal it carries is of the old token.
  ASSERT_TRUE(fakes::spinUntil([&] { return !link->reported().has_value(); }));
  EXPECT_EQ(link->saved().token, "tok-NEW");
  EXPECT_EQ(vault->read(std::nullopt), "tok-NEW");
  // A reset caused by the late answer would have taken the pairing code with it, so its presence
  // shows that the new state was left whole.
  EXPECT_EQ(link->saved().code, "N3WC0D");
}

TEST_F(NetLinkChain, NoAnswerMarksTheServiceUnreachableAndOpensNoHub) {
  struct Case {
    const char* name;
    fakes::Answer answer;
    std::optional<std::string> api;  // none: the loopback service
  };
  const Case cases[] = {
      {"time-out", fakes::Answer::delayed(std::chrono::milliseconds(3000), 200, "{}"), std::nullopt},
      {"dropped connection, every time it is tried", fakes::Answer::dropped(), std::nullopt},
      {"connection refused", fakes::Answer(), "https://127.0.0.1:1/marquo"},
  };
  storePaired();
  // With a limit of 0.3 s per request, the answer delayed by 3 s times out without a long wait.
  requestSeconds = 0.3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case does not use the answer set here, because its api points to port 1 of the
    // loopback address instead of to the service. Both settings come before make(), so that the
    // link starts with them.
    service.answerAlways("GET", "/marquo/api/v1/device", c.answer);
    api = c.api;
    make().start();
    settle();
    // Going unreachable is kept apart from being refused: a 401 drops the token and the pairing,
    // while silence leaves both in place for a later try.
    EXPECT_FALSE(link->reachable());
    EXPECT_TRUE(hub.openings.empty());
    EXPECT_EQ(link->saved().token, TOKEN);  // nothing is reset without an answer
    EXPECT_TRUE(link->saved().linked);
  }
}

TEST_F(NetLinkChain, TheClockOffsetComesFromQuickAnswersAndASlowOneOnlyWhenNoneIsKnown) {
  storePaired();
  answerPairedDevice();
  // The loop's wall clock stands at 1704067200 s; the service moves it while it answers.
  double wait = 2;
  service.setHandler([&](const fakes::RecordedRequest& request) -> std::optional<fakes::Answer> {
    // Only the device request is answered here; returning nothing leaves the other paths to the
    // standing answers.
    if (request.path != "/marquo/api/v1/device") return std::nullopt;
    // Moving the loop's clock inside the handler puts the whole delay between sending and
    // receiving, as the link measures it, without waiting in real time.
    loop.advance(wait);
    // The service runs 30,000 ms ahead at the moment it answers, which is the end of the trip,
    // while the link reckons from its middle. Half the wait is therefore added: 2 s gives 30,000 +
    // 1,000 = 31,000 and 0.5 s gives 30,250. A wait of 1.5 s would give 30,750, but that trip is
    // too slow to replace a known offset.
    const double serviceNow = loop.wallSeconds() * 1000 + 30'000;
    return fakes::Answer(200, R"({"device":{"linked":true,"appVersion":"1.0.0"},"now":)" +
                                  std::to_string(static_cast<long long>(serviceNow)) + "}");
  });
  make().refresh();
  settle();
  ASSERT_TRUE(link->skew().has_value());
  EXPECT_DOUBLE_EQ(*link->skew(), 31'000);  // slow, but the first: now − middle of the trip
  wait = 0.5;
  link->refresh();
  settle();
  EXPECT_DOUBLE_EQ(*link->skew(), 30'250);  // quick: replaces it
  wait = 1.5;
  link->refresh();
  settle();
  EXPECT_DOUBLE_EQ(*link->skew(), 30'250);  // 1500 ms round trip: kept
}

}  // namespace
}  // namespace marquo::testing
