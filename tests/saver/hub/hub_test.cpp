/*
 * Exercises the client side of the hub's websocket: building the address, sending the handshake
 * and timed pings, handing invocations to a handler and reporting a lost socket. The fixture joins
 * a Hub to a loopback service whose socket records show what the client sent. Pings are due on a
 * manual loop that the tests move with advance, while socket traffic takes real time and is
 * awaited with spinUntil. The socket tests therefore wait for a visible effect before they check
 * state.
 */
#include "saver/hub/hub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/loop/manual_loop.h"
#include "tests/fakes/event_loop.h"
#include "tests/fakes/fake_web_service.h"

namespace marquo {
namespace {

// Written out here instead of taken from HubRecord, so the text on the wire is checked
// independently of the code that builds it.
const std::string HANDSHAKE = std::string("{\"protocol\":\"json\",\"version\":1}\x1e");
const std::string PING = std::string("{\"type\":6}\x1e");

TEST(HubAddress, TheTokenGoesEncodedIntoTheQueryOfTheSecureSocketAddress) {
  EXPECT_EQ(Hub::address("https://control.example/marquo", "tok-7Qx"),
            "wss://control.example/marquo/hub/sign?access_token=tok-7Qx");
  // Characters with a meaning in a query are percent-encoded: the space becomes %20 and the plus
  // %2B, since a bare plus may be read as a space. A base that is not https, or has no host, gives
  // no address at all.
  EXPECT_EQ(Hub::address("https://127.0.0.1:4433/marquo", "a b+c/d=e&f%"),
            "wss://127.0.0.1:4433/marquo/hub/sign?access_token=a%20b%2Bc%2Fd%3De%26f%25");
  EXPECT_EQ(Hub::address("http://control.example/marquo", "t"), std::nullopt);
  EXPECT_EQ(Hub::address("https://", "t"), std::nullopt);
  EXPECT_EQ(Hub::address("", "t"), std::nullopt);
}

// A hub against the loopback service's websocket, its pings on a manual clock.
class NetHub : public ::testing::Test {
 protected:
  static constexpr const char* TOKEN = "tok 7Q+x";  // encoded in the address as tok%207Q%2Bx

  void SetUp() override {
    ASSERT_TRUE(service.start());
    service.setSocketPath("/marquo/hub/sign");
  }

  std::string base() const { return service.baseAddress() + "/marquo"; }

  // Opens the hub and waits until the service holds the socket and has the handshake.
  void openAndAwaitHandshake() {
    // The service keeps the records of former sockets, so the count taken before opening tells the
    // new one apart. Without it, a second open would be satisfied at once by the old socket's
    // handshake.
    const std::size_t before = service.sockets().size();
    hub.open(base(), TOKEN, handlers());
    ASSERT_TRUE(
        fakes::spinUntil([&] { return service.sockets().size() > before && !socket().texts.empty(); }));
    ASSERT_EQ(socket().texts[0], HANDSHAKE);
  }

  HubChannel::Handlers handlers() {
    // Both handlers write to the fixture, so targets and lost add up over all the sockets a test
    // opens.
    return {[this](const std::string& target) { targets.push_back(target); }, [this] { ++lost; }};
  }

  // Needs at least one recorded socket, as back() on an empty list is undefined; the wait for the
  // handshake tests the count first for that reason.
  const fakes::SocketRecord& socket() const { return service.sockets().back(); }

  void awaitClosed() {
    ASSERT_TRUE(fakes::spinUntil([&] { return socket().closeCode.has_value(); }));
  }

  log::Capture logs;
  loop::ManualLoop loop;
  fakes::FakeWebService service;
  // Declared after loop and service because it is built from both; members are destroyed in
  // reverse order, so the hub goes before them.
  Hub hub{loop, service.authorityPem()};
  std::vector<std::string> targets;
  int lost = 0;
};

TEST_F(NetHub, OneMessageWithTheHandshakeAnswerAnInvocationAndAPingConnectsAndInvokesOnce) {
  openAndAwaitHandshake();
  EXPECT_TRUE(hub.active());
  EXPECT_FALSE(hub.connected());
  EXPECT_EQ(socket().query, "access_token=tok%207Q%2Bx");
  ASSERT_TRUE(
      service.sendRecords({"{}", R"({"type":1,"target":"SignChanged","arguments":[]})", R"({"type":6})"}));
  // Waiting for the target is enough to check connected() as well, because the handshake answer
  // stands before the invocation.
  ASSERT_TRUE(fakes::spinUntil([&] { return !targets.empty(); }));
  EXPECT_TRUE(hub.connected());
  EXPECT_EQ(targets, std::vector<std::string>{"SignChanged"});
  EXPECT_EQ(lost, 0);
}

TEST_F(NetHub, PingsGoOutEvery15SecondsWhileASocketIsSetBeforeTheAnswerToo) {
  openAndAwaitHandshake();
  loop.advance(14.9);
  // This wait is expected to run out, so its result is not checked. It gives a ping sent too early
  // 100 ms of real time to arrive.
  fakes::spinUntil([&] { return socket().texts.size() > 1; }, std::chrono::milliseconds(100));
  EXPECT_EQ(socket().texts.size(), 1u);
  loop.advance(0.1);  // 15 s: the first ping, the handshake still unanswered
  ASSERT_TRUE(fakes::spinUntil([&] { return socket().texts.size() == 2; }));
  EXPECT_EQ(socket().texts[1], PING);
  ASSERT_TRUE(service.sendRecords({"{}"}));
  ASSERT_TRUE(fakes::spinUntil([&] { return hub.connected(); }));
  // 30 s more brings the pings due at 30 s and 45 s; with the handshake and the first ping that
  // makes four texts.
  loop.advance(30);
  ASSERT_TRUE(fakes::spinUntil([&] { return socket().texts.size() == 4; }));
  EXPECT_EQ(socket().texts[2], PING);
  EXPECT_EQ(socket().texts[3], PING);

  hub.close();
  awaitClosed();
  EXPECT_EQ(socket().closeCode, 1000);
  EXPECT_EQ(lost, 0);                 // closing never reports the socket lost
  EXPECT_EQ(loop.armedTimers(), 0u);  // and the pings stop with it
}

TEST_F(NetHub, MalformedRecordsAreSkippedAndBinaryMessagesReadAsUtf8WithReplacement) {
  openAndAwaitHandshake();
  // The byte ff cannot occur in UTF-8 and is read as U+FFFD, whose bytes are ef bf bd. The record
  // around it still parses, so its invocation arrives with the replaced target, while the
  // invocation without a target calls nothing.
  ASSERT_TRUE(service.sendRecords({"{}", "not json", "[1,2]", "{\"type\":1,\"target\":\"A\xff\"}", "\xfe\xff",
                                   R"({"type":1})", R"({"type":1,"target":"B"})"},
                                  fakes::FakeWebService::MessageKind::Binary));
  ASSERT_TRUE(fakes::spinUntil([&] { return targets.size() == 2; }));
  EXPECT_EQ(targets, (std::vector<std::string>{"A\xef\xbf\xbd", "B"}));
  EXPECT_TRUE(hub.connected());
  EXPECT_TRUE(hub.active());
  EXPECT_EQ(lost, 0);
}

TEST_F(NetHub, ARefusedHandshakeACloseRecordAndTheServicesCloseEachEndTheSocketAsLostOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> records;  // none: the service closes the socket itself
    int expectedCode;                  // what the service sees of the client's close
  };
  // In the first two cases the hub closes by itself with 1000, a normal closure. In the last the
  // service starts the close, and the client's reply carries the same code, 4001.
  const std::vector<Case> cases = {
      {"handshake refused", {R"({"error":"Handshake was canceled."})"}, 1000},
      {"close record", {"{}", R"({"type":7,"error":"Server is shutting down."})"}, 1000},
      {"the service's close frame", {}, 4001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves all the cases, so the count starts again for each.
    lost = 0;
    openAndAwaitHandshake();
    if (c.records.empty()) {
      ASSERT_TRUE(service.closeSocket(4001, "bye"));
    } else {
      ASSERT_TRUE(service.sendRecords(c.records));
    }
    ASSERT_TRUE(fakes::spinUntil([&] { return lost > 0; }));
    awaitClosed();
    EXPECT_EQ(socket().closeCode, c.expectedCode);
    EXPECT_FALSE(hub.active());
    EXPECT_FALSE(hub.connected());
    // Gives a second report of the same loss 100 ms to show up before the count is checked.
    fakes::spinUntil([&] { return lost > 1; }, std::chrono::milliseconds(100));
    EXPECT_EQ(lost, 1);
  }
}

TEST_F(NetHub, ADroppedConnectionIsLostAndOpeningAgainReplacesTheFormerSocketQuietly) {
  openAndAwaitHandshake();
  service.dropConnections();
  ASSERT_TRUE(fakes::spinUntil([&] { return lost == 1; }));
  EXPECT_FALSE(hub.active());

  openAndAwaitHandshake();
  ASSERT_TRUE(service.sendRecords({"{}"}));
  ASSERT_TRUE(fakes::spinUntil([&] { return hub.connected(); }));
  // The index is taken now because socket() will mean the third socket once that one is open.
  const std::size_t second = service.sockets().size() - 1;
  openAndAwaitHandshake();  // a third socket in place of the second
  ASSERT_TRUE(fakes::spinUntil([&] { return service.sockets()[second].closeCode.has_value(); }));
  EXPECT_EQ(service.sockets()[second].closeCode, 1000);
  EXPECT_FALSE(hub.connected());  // the new socket waits for its own answer
  // This socket has had no handshake answer, yet the invocation still reaches the handler.
  ASSERT_TRUE(service.sendRecords({R"({"type":1,"target":"C"})"}));
  ASSERT_TRUE(fakes::spinUntil([&] { return !targets.empty(); }));
  EXPECT_EQ(targets, std::vector<std::string>{"C"});
  EXPECT_EQ(lost, 1);
}

TEST_F(NetHub, ARefusedUpgradeIsLostAndTheTokenIsNeverLogged) {
  service.answerAlways("GET", "/marquo/hub/sign", fakes::Answer(401, "no"));
  hub.open(base(), TOKEN, handlers());
  ASSERT_TRUE(fakes::spinUntil([&] { return lost == 1; }));
  EXPECT_FALSE(hub.active());
  // With an empty log the loop below would pass without checking anything.
  ASSERT_FALSE(logs.messages().empty());
  for (const std::string& line : logs.messages()) {
    EXPECT_EQ(line.find("tok 7Q+x"), std::string::npos) << line;
    EXPECT_EQ(line.find("tok%207Q%2Bx"), std::string::npos) << line;
    // 7Q reads the same in the plain and the encoded token, so this also catches a part of it or
    // another encoding.
    EXPECT_EQ(line.find("7Q"), std::string::npos) << line;
  }
}

TEST_F(NetHub, AnUntrustedCertificateIsRefusedAndLost) {
  fakes::FakeWebService other(fakes::FakeWebService::Transport::Tls, fakes::FakeWebService::Leaf::OtherName);
  ASSERT_TRUE(other.start());
  other.setSocketPath("/marquo/hub/sign");
  hub.open(other.baseAddress() + "/marquo", TOKEN, handlers());
  ASSERT_TRUE(fakes::spinUntil([&] { return lost == 1; }));
  // No socket is recorded, so the connection ended before the websocket was set up; it still
  // counts as one loss.
  EXPECT_TRUE(other.sockets().empty());
}

}  // namespace
}  // namespace marquo
