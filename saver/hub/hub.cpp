#include "saver/hub/hub.h"

#include "platform/unicode/text.h"

namespace marquo {
namespace {

constexpr std::size_t LONGEST_LOGGED_ERROR = 200;

// A query value with every byte outside the unreserved characters percent-encoded.
std::string queryValue(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += HEX[byte >> 4];
      out += HEX[byte & 0x0f];
    }
  }
  return out;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

Hub::Hub(loop::Loop& loop, std::optional<std::string> trustedAuthorityPem)
    : mLoop(loop),
      mTrustedAuthorityPem(std::move(trustedAuthorityPem)),
      mLog("studio.pellwick.marquo.saver", "hub") {}

Hub::~Hub() {
  close();
}

std::optional<std::string> Hub::address(std::string_view base, std::string_view token) {
  static constexpr std::string_view SECURE = "https://";
  if (!base.starts_with(SECURE) || base.size() == SECURE.size()) return std::nullopt;
  base.remove_prefix(SECURE.size());
  return "wss://" + std::string(base) + "/hub/sign?access_token=" + queryValue(token);
}

void Hub::open(const std::string& base, const std::string& token, Handlers handlers) {
  close();
  mHandlers = std::move(handlers);
  const std::optional<std::string> url = address(base, token);
  if (!url) {
    // The API base is a setting of the build; without an https base there is no hub to reach,
    // and the link keeps polling every minute.
    mLog.error("hub: the API base is not an https address; no socket opened");
    return;
  }
  mToken = token;
  mAddressToken = queryValue(token);
  const std::uint64_t socket = ++mSocketNumber;
  std::weak_ptr<const void> alive = mAlive;
  net::WebSocket::Handlers events;
  events.opened = [this, alive, socket] {
    if (!alive.expired()) opened(socket);
  };
  events.text = [this, alive, socket](std::string text) {
    if (!alive.expired()) received(socket, text);
  };
  // Binary messages carry the same records; their bytes are read as UTF-8.
  events.binary = [this, alive, socket](std::string bytes) {
    if (!alive.expired()) received(socket, unicode::withReplacement(bytes));
  };
  events.closed = [this, alive, socket](int code, std::string) {
    if (!alive.expired()) ended(socket, code);
  };
  events.failed = [this, alive, socket](net::Failure failure, std::string detail) {
    if (!alive.expired()) failed(socket, failure, detail);
  };
  mSocket =
      std::make_unique<net::WebSocket>(log::Logger("studio.pellwick.marquo.saver", "hub"), std::move(events));
  mState = State::Open;
  mPing = mLoop.repeating(PING_SECONDS, mAlive, [this] { sendPing(); });
  mSocket->open(*url, mTrustedAuthorityPem);
}

void Hub::close() {
  mPing.cancel();
  mState = State::Closed;
  // Destroying the socket sends the close frame with 1000 (normal closure) when it is open and
  // silences every handler of it.
  mSocket.reset();
}

void Hub::lose() {
  const std::function<void()> lost = mHandlers.lost;
  close();
  if (lost) lost();
}

void Hub::sendPing() {
  // Before the socket is up the send fails, unreported, like any send on a dead socket.
  if (mSocket) mSocket->sendText(HubRecord::ping());
}

// Open step: the socket is up; the handshake goes out first of all.
void Hub::opened(std::uint64_t socket) {
  if (socket != mSocketNumber || !mSocket) return;
  mSocket->sendText(HubRecord::handshake());
}

// Message step: every record of the message in order, while it is still the current socket.
void Hub::received(std::uint64_t socket, std::string_view text) {
  for (const HubRecord& record : HubRecord::read(text)) {
    if (socket != mSocketNumber || !mSocket) return;
    handle(record);
  }
}

void Hub::handle(const HubRecord& record) {
  switch (record.kind) {
    case HubRecord::Kind::Accepted:
      mState = State::Connected;
      return;
    case HubRecord::Kind::Refused:
      mLog.error("hub: the service refused the handshake: " +
                 withoutToken(record.error.substr(0, LONGEST_LOGGED_ERROR)));
      return lose();
    case HubRecord::Kind::Invocation: {
      const std::function<void(const std::string&)> invoked = mHandlers.invoked;
      if (invoked) invoked(record.target);
      return;
    }
    case HubRecord::Kind::Close:
      return lose();
    case HubRecord::Kind::Malformed:
      mLog.error("hub: a record that is not a JSON object was skipped");
      return;
    case HubRecord::Kind::Ignored:
      return;
  }
}

// Error step: no socket came up (no connection, TLS refused, the upgrade refused).
void Hub::failed(std::uint64_t socket, net::Failure failure, const std::string& detail) {
  if (socket != mSocketNumber || !mSocket) return;
  mLog.error("hub: no socket: " + std::string(net::failureName(failure)) + " " + withoutToken(detail));
  lose();
}

// Close step: the service closed the socket, or the connection was lost (1006).
void Hub::ended(std::uint64_t socket, int code) {
  if (socket != mSocketNumber || !mSocket) return;
  mLog.info("hub: socket closed with " + std::to_string(code));
  lose();
}

std::string Hub::withoutToken(std::string text) const {
  replaceAll(text, mToken, "(token)");
  replaceAll(text, mAddressToken, "(token)");
  return text;
}

}  // namespace marquo
