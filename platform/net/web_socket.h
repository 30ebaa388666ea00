#pragma once
// A websocket client with its events on the main loop.
//
// Create, use and destroy a `WebSocket` on the thread that runs the Qt event loop (the main
// thread, with a QCoreApplication alive); every handler runs on that loop, never inside a call
// of this class. One `open` ends in one of two ways:
//   - `failed`: no socket came up (no connection, TLS refused, the upgrade refused or not
//     answered within the opening time-out, a bad address); nothing else follows;
//   - `opened`, then any number of `text` and `binary` messages, then exactly one `closed`
//     with the close code: the peer's when it closed, ours when we did (`close`), 1006
//     ("abnormal closure") when the connection was lost without a close frame.
// A later `open`, or destroying the object, ends the current socket quietly: a close frame
// with 1000 goes out when it is open, and none of its handlers runs any more.
//
// TLS is always verified as for `HttpClient` (the only seam is `trustedCaPem`), no proxy is
// used, and the address is logged without its query, which may carry a token.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "platform/net/response.h"

namespace marquo::net {

// Close codes this layer names.
inline constexpr int CLOSE_NORMAL = 1000;
inline constexpr int CLOSE_GOING_AWAY = 1001;
inline constexpr int CLOSE_ABNORMAL = 1006;

class WebSocket {
 public:
  enum class State { Closed, Opening, Open, Closing };

  struct Handlers {
    std::function<void()> opened;
    std::function<void(std::string text)> text;     // one whole text message, UTF-8
    std::function<void(std::string bytes)> binary;  // one whole binary message
    std::function<void(int code, std::string reason)> closed;
    std::function<void(Failure failure, std::string detail)> failed;
  };

  WebSocket(log::Logger log, Handlers handlers);
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // Opens "wss://" (or, for loopback fakes, "ws://") `url`; see the class comment for what
  // follows. A socket not open `openTimeoutSeconds` after the call fails as
  // `Failure::TimedOut`; once open, no time-out applies.
  void open(const std::string& url, const std::optional<std::string>& trustedCaPem = std::nullopt,
            double openTimeoutSeconds = 60);
  // Each sends one message; false, with nothing sent, unless the socket is open.
  bool sendText(std::string_view text);
  bool sendBinary(std::string_view bytes);
  bool ping();
  // Starts the closing handshake with `code` (1000 to 4999); `closed` follows with that code.
  void close(int code = CLOSE_NORMAL, std::string_view reason = {});
  State state() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace marquo::net
