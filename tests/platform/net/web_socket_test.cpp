// The websocket client against the loopback service's socket on the same TLS port.
#include "platform/net/web_socket.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/fakes/event_loop.h"
#include "tests/fakes/fake_web_service.h"

namespace marquo::net {
namespace {

using fakes::FakeWebService;
using fakes::spinUntil;

// What the client's handlers saw, in order.
struct Seen {
  // Tests wait for this flag before using the connection, and the refusal tests check that it
  // stays false.
  bool opened = false;
  std::vector<std::string> texts;
  std::vector<std::string> binaries;
  std::optional<int> closeCode;
  std::string closeReason;
  // Counted apart from closeCode, so a test can tell one close from a repeated one and can show
  // that no close was reported at all.
  int closedCalls = 0;
  // Stays empty until the failure handler runs, so has_value() serves as the condition to wait on.
  std::optional<Failure> failure;

  // The four handlers capture this object's address. The Seen must therefore outlive the socket
  // that holds them and must not be moved meanwhile.
  WebSocket::Handlers handlers() {
    return {[this] { opened = true; }, [this](std::string text) { texts.push_back(std::move(text)); },
            [this](std::string bytes) { binaries.push_back(std::move(bytes)); },
            [this](int code, std::string reason) {
              closeCode = code;
              closeReason = std::move(reason);
              ++closedCalls;
            },
            [this](Failure kind, std::string) { failure = kind; }};
  }
};

class NetWebSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.start());
    service.setSocketPath("/marquo/hub/sign");
  }

  // Opens the socket and waits until both ends know of it: the client's opened handler has run and
  // the service has recorded a socket. The tests index service.sockets()[0] straight afterwards,
  // so waiting for the client alone would not be enough.
  void openSocket() {
    socket.open(service.socketBaseAddress() + "/marquo/hub/sign?access_token=abc%2Bdef",
                service.authorityPem());
    ASSERT_TRUE(spinUntil([&] { return seen.opened && !service.sockets().empty(); }));
  }

  FakeWebService service;
  Seen seen;
  // Declared after seen because its handlers write there. Members are destroyed in reverse order,
  // so the socket goes first, while seen and the service still exist.
  WebSocket socket{log::Logger("studio.pellwick.marquo.saver", "net"), seen.handlers()};
};

TEST_F(NetWebSocket, MessagesGoBothWaysAndANormalCloseIsSeenByBothEnds) {
  openSocket();
  EXPECT_EQ(service.sockets()[0].path, "/marquo/hub/sign");
  EXPECT_EQ(service.sockets()[0].query, "access_token=abc%2Bdef");

  ASSERT_TRUE(socket.sendText("{\"protocol\":\"json\",\"version\":1}\x1e"));
  // The explicit length keeps both bytes; built from the literal alone, the string would end at
  // the leading zero byte and be empty.
  ASSERT_TRUE(socket.sendBinary(std::string("\x00\xff", 2)));
  EXPECT_TRUE(socket.ping());
  // The binary message was sent after the text, and one connection keeps messages in order, so
  // once it has arrived the text must be there too.
  ASSERT_TRUE(spinUntil([&] { return service.sockets()[0].binaries.size() == 1; }));
  EXPECT_EQ(service.sockets()[0].texts,
            std::vector<std::string>{"{\"protocol\":\"json\",\"version\":1}\x1e"});
  EXPECT_EQ(service.sockets()[0].binaries, std::vector<std::string>{std::string("\x00\xff", 2)});

  ASSERT_TRUE(service.sendRecords({"{}", R"({"type":1,"target":"changed"})"}));
  ASSERT_TRUE(service.sendRecords({R"({"type":6})"}, FakeWebService::MessageKind::Binary));
  // The two records of the first call travel as one text message, each ended by \x1e, so one text
  // is expected and not two.
  ASSERT_TRUE(spinUntil([&] { return seen.texts.size() == 1 && seen.binaries.size() == 1; }));
  EXPECT_EQ(seen.texts[0], "{}\x1e{\"type\":1,\"target\":\"changed\"}\x1e");
  EXPECT_EQ(seen.binaries[0], "{\"type\":6}\x1e");

  socket.close(CLOSE_NORMAL);
  // The two ends finish the closing handshake at their own pace, so both are awaited before either
  // close code is read.
  ASSERT_TRUE(spinUntil([&] { return seen.closedCalls == 1 && !service.sockets()[0].open; }));
  EXPECT_EQ(seen.closeCode, CLOSE_NORMAL);
  EXPECT_EQ(service.sockets()[0].closeCode, CLOSE_NORMAL);
  EXPECT_EQ(socket.state(), WebSocket::State::Closed);
  EXPECT_FALSE(socket.sendText("late"));
}

TEST_F(NetWebSocket, TheServiceClosingGivesItsCodeAndReason) {
  openSocket();
  ASSERT_TRUE(service.closeSocket(4001, "bye"));
  ASSERT_TRUE(spinUntil([&] { return seen.closedCalls == 1; }));
  EXPECT_EQ(seen.closeCode, 4001);
  EXPECT_EQ(seen.closeReason, "bye");
}

TEST_F(NetWebSocket, ALostConnectionClosesAbnormally) {
  openSocket();
  // No close frame arrives here, so the code comes from the client's side. As the socket had
  // already opened, the loss is reported through the closed handler and not as a failure.
  service.dropConnections();
  ASSERT_TRUE(spinUntil([&] { return seen.closedCalls == 1; }));
  EXPECT_EQ(seen.closeCode, CLOSE_ABNORMAL);
  EXPECT_FALSE(seen.failure);
}

TEST_F(NetWebSocket, OpeningAgainEndsTheFormerSocketQuietlyWithANormalClose) {
  openSocket();
  socket.open(service.socketBaseAddress() + "/marquo/hub/sign?access_token=second", service.authorityPem());
  // Index 0 is the former socket and index 1 its replacement; the service keeps the record of a
  // socket after it closes.
  ASSERT_TRUE(spinUntil([&] { return service.sockets().size() == 2 && !service.sockets()[0].open; }));
  EXPECT_EQ(service.sockets()[0].closeCode, CLOSE_NORMAL);
  // The client's state is polled here because seen.opened is already true from the first opening
  // and would prove nothing about the second.
  ASSERT_TRUE(spinUntil([&] { return socket.state() == WebSocket::State::Open; }));
  EXPECT_EQ(seen.closedCalls, 0);
}

TEST_F(NetWebSocket, DestroyingTheClientClosesItsSocketNormally) {
  {
    // Declared before the socket, so it is still alive when the socket is destroyed at the end of
    // this block.
    Seen other;
    WebSocket shortLived(log::Logger("studio.pellwick.marquo.saver", "net"), other.handlers());
    shortLived.open(service.socketBaseAddress() + "/marquo/hub/sign", service.authorityPem());
    ASSERT_TRUE(spinUntil([&] { return other.opened && !service.sockets().empty(); }));
  }
  // The client is gone by now, so the close can be observed at the service alone.
  ASSERT_TRUE(spinUntil([&] { return !service.sockets()[0].open; }));
  EXPECT_EQ(service.sockets()[0].closeCode, CLOSE_NORMAL);
}

TEST(NetWebSocketRefusals, NoSocketOpensOnARefusedCertificateOrUpgrade) {
  struct Case {
    const char* name;
    FakeWebService::Leaf leaf;
    bool refuseUpgrade;
    Failure failure;
  };
  const Case cases[] = {
      {"a leaf for another name", FakeWebService::Leaf::OtherName, false, Failure::TlsRefused},
      {"a leaf of an untrusted authority", FakeWebService::Leaf::OtherAuthority, false, Failure::TlsRefused},
      {"an upgrade answered with 401", FakeWebService::Leaf::Loopback, true, Failure::ConnectionFailed},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.name);
    // The certificate is chosen when the service is constructed, so each case runs its own
    // service.
    FakeWebService service(FakeWebService::Transport::Tls, refused.leaf);
    ASSERT_TRUE(service.start());
    if (refused.refuseUpgrade) service.answer("GET", "/hub", fakes::Answer(401));
    Seen seen;
    log::Capture capture;
    WebSocket socket(log::Logger("studio.pellwick.marquo.saver", "net"), seen.handlers());
    socket.open(service.socketBaseAddress() + "/hub?access_token=hidden-token", service.authorityPem());
    ASSERT_TRUE(spinUntil([&] { return seen.failure.has_value(); }));
    EXPECT_EQ(seen.failure, refused.failure);
    // Without a captured line the loop below would pass without having checked that the access
    // token stays out of the log.
    ASSERT_FALSE(capture.messages().empty());
    for (const std::string& line : capture.messages())
      EXPECT_EQ(line.find("hidden-token"), std::string::npos) << line;
    EXPECT_FALSE(seen.opened);
    EXPECT_EQ(seen.closedCalls, 0);
    EXPECT_TRUE(service.sockets().empty());
  }
}

TEST(NetWebSocketRefusals, AnUpgradeNotAnsweredInTimeFailsAsTimedOut) {
  FakeWebService service;
  ASSERT_TRUE(service.start());
  // The answer is due after 5000 ms, far beyond the 0.2 given to open() below, so the client's own
  // limit is what ends the attempt.
  service.answer("GET", "/hub", fakes::Answer::delayed(std::chrono::milliseconds(5000), 101));
  Seen seen;
  WebSocket socket(log::Logger("studio.pellwick.marquo.saver", "net"), seen.handlers());
  socket.open(service.socketBaseAddress() + "/hub", service.authorityPem(), 0.2);
  ASSERT_TRUE(spinUntil([&] { return seen.failure.has_value(); }));
  EXPECT_EQ(seen.failure, Failure::TimedOut);
  EXPECT_FALSE(seen.opened);
  EXPECT_EQ(socket.state(), WebSocket::State::Closed);
}

}  // namespace
}  // namespace marquo::net
