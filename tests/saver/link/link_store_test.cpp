// The link's state and look among the defaults, the token in the credential store, publishing
// and the life cycle.
#include <gtest/gtest.h>

#include "engine/content/samples.h"
#include "tests/fakes/event_loop.h"
#include "tests/saver/link/link_fixture.h"

namespace marquo::testing {
namespace {

using NetLinkStore = LinkFixture;

// A state that still carries its token, along with a member "future" that the link has no use for.
// Its rev of 2 shows later whether the rest of the state survived the rewriting.
constexpr const char* LEGACY_STATE =
    R"({"linked":true,"rev":2,"docs":{},"codeUntil":0,"token":"tok-OLD","future":{"x":1}})";

// Counts messages, not occurrences: a message that holds the text twice adds one.
int countLines(const log::Capture& capture, const std::string& text) {
  int count = 0;
  for (const std::string& line : capture.messages()) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

// Reads the state back from the defaults instead of asking the link, so a test can tell what the
// next start would find from what is merely in memory. None means that nothing is stored or, by
// way of fromStored, that the bytes make no state.
std::optional<Link::Saved> storedState(defaults::Store& store) {
  store.synchronize();
  const std::optional<defaults::Data> bytes = store.data("state");
  if (!bytes) return std::nullopt;
  return Link::Saved::fromStored(std::string(bytes->begin(), bytes->end()));
}

// The move has to be complete: the token is in memory and in the vault, no trace of it is left in
// the defaults text, and the rewritten state keeps its other values.
TEST_F(NetLinkStore, ATokenFoundInTheStoredStateMovesToTheCredentialStore) {
  storeState(LEGACY_STATE, std::nullopt);
  make();
  EXPECT_EQ(link->saved().token, "tok-OLD");
  EXPECT_TRUE(link->saved().linked);
  EXPECT_EQ(vault->read(std::nullopt), "tok-OLD");
  EXPECT_EQ(defaultsText().find("tok-OLD"), std::string::npos);
  const std::optional<Link::Saved> rewritten = storedState(*store);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_FALSE(rewritten->token.has_value());
  EXPECT_EQ(rewritten->rev, 2);
}

TEST_F(NetLinkStore, ATokenTheCredentialStoreRefusesStaysWhereItWasAndInMemory) {
  storeState(LEGACY_STATE, std::nullopt);
  // The keyring is locked before the link is made, because the move is tried while the link is
  // built; no start() is needed for it.
  keyring.setKeyring(secrets::MemorySecretStore::Keyring::Locked);
  make();
  EXPECT_EQ(link->saved().token, "tok-OLD");
  EXPECT_EQ(storedState(*store)->token, "tok-OLD");  // not lost at the next start
  // A second link over the same locked keyring stands for the next start. It finds the token in
  // the state again, and the two links together log the unavailable store once.
  make();
  EXPECT_EQ(link->saved().token, "tok-OLD");
  EXPECT_EQ(countLines(logs, "credential store unavailable"), 1);

  // Once the keyring opens, the next link made finishes the move that the earlier ones had to
  // leave.
  keyring.setKeyring(secrets::MemorySecretStore::Keyring::Open);
  make();
  EXPECT_EQ(vault->read(std::nullopt), "tok-OLD");
  EXPECT_FALSE(storedState(*store)->token.has_value());
}

// A token that comes from registering has no earlier place in the defaults to stay in. With no
// keyring it is held in memory and sent with requests, but it is written neither to the defaults
// nor to the log.
TEST_F(NetLinkStore, WithoutACredentialStoreANewTokenLivesInMemoryOnly) {
  keyring.setKeyring(secrets::MemorySecretStore::Keyring::Missing);
  always("POST", "/api/v1/devices/register", 200, R"({"token":"tok-MEM","deviceId":1})");
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":true,"appVersion":"1.0.0"}})");
  always("GET", "/api/v1/sync", 200, R"({"documents":[],"rev":0})");
  make().start();
  settle();
  EXPECT_EQ(link->saved().token, "tok-MEM");
  EXPECT_EQ(service.requests().back().header("Authorization"), "Bearer tok-MEM");
  EXPECT_EQ(defaultsText().find("tok-MEM"), std::string::npos);
  EXPECT_EQ(countLines(logs, "credential store unavailable"), 1);
  for (const std::string& line : logs.messages()) EXPECT_EQ(line.find("tok-MEM"), std::string::npos) << line;
  // A restart of the link in the same process keeps the token it holds.
  link->stop();
  link->start();
  settle();
  EXPECT_EQ(link->saved().token, "tok-MEM");
  EXPECT_EQ(service.requests().back().header("Authorization"), "Bearer tok-MEM");
}

// A missing member spoils the whole state, not just that member: linked and rev fall back to false
// and 0 although both were readable, and the token given to storeState is not taken up.
TEST_F(NetLinkStore, AnUnreadableStateStartsFreshWithoutToken) {
  storeState(R"({"linked":true,"rev":2,"docs":{}})", TOKEN);  // "codeUntil" missing
  make();
  EXPECT_FALSE(link->saved().token.has_value());
  EXPECT_FALSE(link->saved().linked);
  EXPECT_EQ(link->saved().rev, 0);
}

// The recorded calls show the order and what was skipped. The first publish sets both, the second
// sets nothing as nothing differs, yet observers are told both times.
TEST_F(NetLinkStore, PublishSetsOptionsBeforeContentEachOnlyWhenItDiffersAndAlwaysNotifies) {
  int notified = 0;
  loop::Observation observation = centre.observe(Link::changed(), [&] { ++notified; });
  make().publish();
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"options", "content"}));
  EXPECT_EQ(engine.content().source, Source::block(Samples::saverId()));
  EXPECT_EQ(notified, 1);
  link->publish();
  EXPECT_EQ(engine.calls.size(), 2u);
  EXPECT_EQ(notified, 2);

  // The temperature reaches the engine through the options, so a new reading adds a third call
  // without setting the content again.
  weather.temperature = TempReading(21);  // only the options differ
  link->publish();
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"options", "content", "options"}));
}

TEST_F(NetLinkStore, SetLookStoresAndPublishesItAndTellsTheWeatherOnlyOfASwitchedRealWeather) {
  std::vector<std::string> events;
  // Each publish notes how often the weather client had been told by then.
  loop::Observation observation = centre.observe(
      Link::changed(), [&] { events.push_back("published " + std::to_string(weather.events.size())); });
  make();
  SaverLook look = link->look();
  look.show = "text";
  look.text = "Open late";
  link->setLook(look);
  EXPECT_EQ(events, (std::vector<std::string>{"published 0"}));
  EXPECT_TRUE(weather.events.empty());
  // Both publishes note 0 although the weather client has one event in the end, which places its
  // call after the second publish. The earlier change of show and text gave it no event at all.
  look.realWeather = !look.realWeather;
  link->setLook(look);
  EXPECT_EQ(events, (std::vector<std::string>{"published 0", "published 0"}));  // published first
  EXPECT_EQ(weather.events.size(), 1u);

  make();  // a new link reads the stored look
  EXPECT_EQ(link->look(), look);
}

// Start and stop are both called twice, and the second call of each must leave no mark: one log
// line, one start and one stop of the weather, one opening of the hub.
TEST_F(NetLinkStore, StartRunsOnceAndStopEndsTicksAndHub) {
  storePaired();
  answerPairedDevice();
  engine.shown = "b1";
  engine.gpu = 1.254;
  make().start();
  link->start();
  settle();
  EXPECT_EQ(countLines(logs, "start pid=" + std::to_string(getpid())), 1);
  EXPECT_EQ(loop.armedTimers(), 2u);
  EXPECT_EQ(weather.starts, 1);
  ASSERT_EQ(hub.openings.size(), 1u);

  link->stop();
  // RecordingHub counts a close only while its socket is open, so hub.closes alone would not
  // reveal a repeated close. The counted log lines and weather.stops do.
  link->stop();
  EXPECT_EQ(hub.closes, 1);
  EXPECT_EQ(weather.stops, 1);
  EXPECT_EQ(countLines(logs, "hub close"), 1);
  // The GPU time is logged with two decimals, so 1.254 reads 1.25ms.
  EXPECT_EQ(countLines(logs, "stop pid=" + std::to_string(getpid()) + " showing=b1 gpu=1.25ms"), 1);
  const std::size_t requests = service.requests().size();
  // Ten minutes would bring ten minute ticks if a timer were still armed; the number of requests
  // must not move.
  loop.advance(600);
  EXPECT_FALSE(link->busy());
  EXPECT_EQ(service.requests().size(), requests);
}

TEST_F(NetLinkStore, TheMinuteTickWithALiveHubAndAPairedDeviceOnlyPublishes) {
  storePaired();
  answerPairedDevice();
  make().start();
  settle();
  // Opening the recording hub sets its socket but not its acknowledgement, so connected() stays
  // false until the test sets this. With it set, the tick has no cause to run the chain.
  hub.acknowledged = true;
  int notified = 0;
  loop::Observation observation = centre.observe(Link::changed(), [&] { ++notified; });
  loop.advance(60);
  EXPECT_FALSE(link->busy());
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(link->tries(), 0);
}

TEST_F(NetLinkStore, AnInvocationOnTheHubRunsTheChain) {
  storePaired();
  answerPairedDevice();
  make().start();
  settle();
  ASSERT_EQ(hub.openings.size(), 1u);
  const std::size_t before = service.requests().size();
  // Calls the handler that the link gave to open(), as a push from the service would. The link is
  // busy as soon as the call returns, before the loop has turned.
  hub.handlers.invoked("DocumentsChanged");
  EXPECT_TRUE(link->busy());
  settle();
  EXPECT_EQ(countLines(logs, "hub DocumentsChanged"), 1);
  EXPECT_EQ(service.requests().size(), before + 2);  // device state and sync
  // The hub belongs to the fixture and keeps the handlers after the link is destroyed. A late call
  // through them must therefore find out that the link is gone, and not touch it.
  link.reset();
  hub.handlers.invoked("LateAfterTheLinkWentAway");  // reaches nothing
  EXPECT_EQ(countLines(logs, "hub LateAfterTheLinkWentAway"), 0);
}

TEST_F(NetLinkStore, UnlinkWhileOfflineStillEndsThePairingLocally) {
  storePaired();
  // This goes to the server itself, so the path is written in full, where once and always take it
  // from /api on. The dropped connection leaves the link without any answer to its request.
  service.answer("DELETE", "/marquo/api/v1/device/link", fakes::Answer::dropped());
  always("GET", "/api/v1/device", 200, R"({"device":{"linked":false,"appVersion":"1.0.0"}})");
  make();
  bool done = false;
  link->unlink([&] { done = true; });
  ASSERT_TRUE(fakes::spinUntil([&] { return done; }));
  EXPECT_FALSE(link->saved().linked);
  EXPECT_TRUE(link->saved().docs.empty());
  // Ending the pairing clears linked and the documents but keeps the token.
  EXPECT_EQ(link->saved().token, TOKEN);
  EXPECT_FALSE(storedState(*store)->linked);
}

// 07:00 at five hours behind UTC is 12:00 UTC, so the first two give the same second: a time
// without an offset is read as UTC. A number is refused even when it is the right second, and so
// is null.
TEST(LinkDate, ReadsOnlyStrings) {
  EXPECT_EQ(Link::date(json::Value("2024-05-01T07:00:00-05:00")), 1714564800);
  EXPECT_EQ(Link::date(json::Value("2024-05-01T12:00:00")), 1714564800);
  EXPECT_FALSE(Link::date(json::Value(1714564800)).has_value());
  EXPECT_FALSE(Link::date(json::Value()).has_value());
}

}  // namespace
}  // namespace marquo::testing
