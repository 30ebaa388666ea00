#pragma once
// The client of the service's push hub: a websocket at the API base's "/hub/sign" that tells
// the link when something changed for the device. It only listens: after the handshake it
// hands every invocation's target name to the link and never invokes anything itself.
//
// The socket goes through three states: closed; open and waiting for the handshake answer;
// connected (the service accepted the handshake). `open` goes from any state to open; the
// handshake answer goes to connected or, when refused, to closed; a lost or refused socket, a
// close record or the service's close frame go to closed and call `lost`; `close` goes to
// closed quietly. While a socket is set, a ping record goes out every 15 seconds on the loop's
// clock, before the handshake is answered too; a ping that cannot be sent is not reported,
// since a dead socket ends in `lost` anyway.
//
// The address carries the device token in its query, so neither the address nor any error
// text that holds the token is ever logged. Main thread only, with the Qt event loop running.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "platform/loop/loop.h"
#include "platform/net/web_socket.h"
#include "saver/hub/hub_record.h"
#include "saver/link/hub_channel.h"

namespace marquo {

class Hub final : public HubChannel {
 public:
  static constexpr double PING_SECONDS = 15;

  // Pings run on `loop`'s timers. With `trustedAuthorityPem`, that one authority is trusted
  // for the service's certificate in place of the system's roots; it is verified either way.
  explicit Hub(loop::Loop& loop, std::optional<std::string> trustedAuthorityPem = std::nullopt);
  ~Hub() override;
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  void open(const std::string& base, const std::string& token, Handlers handlers) override;
  void close() override;
  bool active() const override { return mState != State::Closed; }
  bool connected() const override { return mState == State::Connected; }

  // The hub's socket address for the API base `base`: "https://" becomes "wss://", then
  // "/hub/sign?access_token=" and the token encoded as a query value. None when `base` is not
  // an "https://" address.
  static std::optional<std::string> address(std::string_view base, std::string_view token);

 private:
  enum class State { Closed, Open, Connected };

  // Socket events, each for the socket numbered `socket`; those of a former socket are dropped.
  void opened(std::uint64_t socket);
  void received(std::uint64_t socket, std::string_view text);
  void failed(std::uint64_t socket, net::Failure failure, const std::string& detail);
  void ended(std::uint64_t socket, int code);
  void handle(const HubRecord& record);
  // Closes quietly, then tells the link the socket was lost.
  void lose();
  void sendPing();
  // `text` with the token taken out, for log lines.
  std::string withoutToken(std::string text) const;

  loop::Loop& mLoop;
  std::optional<std::string> mTrustedAuthorityPem;
  log::Logger mLog;
  State mState = State::Closed;
  std::unique_ptr<net::WebSocket> mSocket;
  std::uint64_t mSocketNumber = 0;  // the current socket's number; each `open` counts one up
  std::string mToken;
  std::string mAddressToken;  // the token as it stands in the address
  Handlers mHandlers;
  loop::Timer mPing;
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace marquo
