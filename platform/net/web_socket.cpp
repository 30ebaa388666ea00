/*
 * Runs a websocket connection as a small state machine driven by Qt signals. `open` makes a fresh
 * QWebSocket and wires it up; its `connected` signal moves Opening to Open, and `disconnected`
 * leads to `ended`, which picks between the `closed` and `failed` handlers by the state it finds.
 * A refused upgrade and the opening time-out both abort the socket, so they arrive at `ended` too,
 * while a bad address or authority goes through `refuse` without a socket. A socket that is
 * replaced or left behind goes to `endQuietly`.
 */
#include "platform/net/web_socket.h"

#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/net/address.h"
#include "platform/net/tls.h"

namespace marquo::net {

namespace {

// A socket that was ended quietly still sends its close frame; it is deleted once its
// connection is down, or after this long when the peer never lets go.
constexpr int QUIET_CLOSE_MILLISECONDS = 5000;

QUrl socketAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const bool web = url.scheme() == QLatin1String("wss") || url.scheme() == QLatin1String("ws");
  if (!url.isValid() || !web || url.host().isEmpty()) return {};
  return url;
}

// Lets a socket finish its closing on its own and then deletes it; no handler sees it again.
void endQuietly(QWebSocket* socket) {
  // Cutting the signals must come first: the connected lambdas hold a pointer to an Impl that may
  // be about to go, and `abort` or `close` below can emit.
  QObject::disconnect(socket, nullptr, nullptr, nullptr);
  if (socket->state() == QAbstractSocket::UnconnectedState) {
    socket->deleteLater();
    return;
  }
  QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(QUIET_CLOSE_MILLISECONDS, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
  if (socket->state() == QAbstractSocket::ConnectedState) {
    socket->close(QWebSocketProtocol::CloseCodeNormal);
  } else {
    socket->abort();
  }
}

}  // namespace

struct WebSocket::Impl {
  Impl(log::Logger logger, Handlers callbacks) : log(std::move(logger)), handlers(std::move(callbacks)) {}

  // The socket has no parent and outlives this object until its closing is done.
  ~Impl() {
    if (socket) endQuietly(socket);
  }

  void connectSignals(QWebSocket* made) {
    QObject::connect(made, &QWebSocket::connected, made, [this] {
      state = State::Open;
      // Each handler is called through a local copy, because it may destroy the WebSocket, and
      // with it `handlers`, while it runs.
      if (auto opened = handlers.opened) opened();
    });
    QObject::connect(made, &QWebSocket::textMessageReceived, made, [this](const QString& message) {
      if (auto text = handlers.text) text(message.toStdString());
    });
    QObject::connect(made, &QWebSocket::binaryMessageReceived, made, [this](const QByteArray& message) {
      if (auto binary = handlers.binary) binary(message.toStdString());
    });
    // A close frame, sent or received, goes before this; a connection that just drops has none.
    QObject::connect(made, &QWebSocket::aboutToClose, made, [this] { closeFrame = true; });
    // The errors are only collected, not ignored, so Qt still breaks off the handshake; `ended`
    // later reads the text to report a TLS failure.
    QObject::connect(made, &QWebSocket::sslErrors, made, [this](const QList<QSslError>& errors) {
      for (const QSslError& error : errors) {
        if (!tlsErrors.empty()) tlsErrors += "; ";
        tlsErrors += error.errorString().toStdString();
      }
    });
    // An upgrade the peer refused leaves the connection up; ending it reports the failure.
    QObject::connect(made, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), made,
                     [this, made](QAbstractSocket::SocketError) {
                       if (state == State::Opening) made->abort();
                     });
    QObject::connect(made, &QWebSocket::disconnected, made, [this, made] { ended(made); });
  }

  void ended(QWebSocket* made) {
    // Read before the state is overwritten. Closing counts as open, since a `close` of ours must
    // also end in `closed`.
    const bool wasOpen = state == State::Open || state == State::Closing;
    state = State::Closed;
    // State and pointer are reset before a handler runs, so that the handler may call `open` again
    // at once. `deleteLater` keeps `made` readable for the rest of this function.
    socket = nullptr;
    QObject::disconnect(made, nullptr, nullptr, nullptr);
    made->deleteLater();
    if (wasOpen) {
      const int code = closeFrame ? static_cast<int>(made->closeCode()) : CLOSE_ABNORMAL;
      const std::string reason = closeFrame ? made->closeReason().toStdString() : std::string();
      if (!closeFrame) log.error("websocket " + address + " lost: " + made->errorString().toStdString());
      if (auto closed = handlers.closed) closed(code, reason);
      return;
    }
    const bool tls = !tlsErrors.empty() || made->error() == QAbstractSocket::SslHandshakeFailedError ||
                     made->error() == QAbstractSocket::SslInvalidUserDataError;
    std::string detail = made->errorString().toStdString();
    if (!tlsErrors.empty() && detail.find(tlsErrors) == std::string::npos) detail += " (" + tlsErrors + ")";
    // The time-out wins over a TLS error, and that over a plain connection failure; the abort's
    // own error text would hide the real cause.
    if (timedOut) detail = "not open within the opening time-out";
    fail(timedOut ? Failure::TimedOut : tls ? Failure::TlsRefused : Failure::ConnectionFailed, detail);
  }

  void fail(Failure failure, const std::string& detail) {
    log.error("websocket " + address + " " + std::string(failureName(failure)) + ": " + detail);
    if (auto failed = handlers.failed) failed(failure, detail);
  }

  // Reports a failure on the next turn of the loop, as if the socket had tried.
  void refuse(const std::string& detail) {
    state = State::Closed;
    QTimer::singleShot(0, &guard, [this, detail] { fail(Failure::InvalidRequest, detail); });
  }

  log::Logger log;
  Handlers handlers;
  QObject guard;  // context of posted calls: they die with the object
  QWebSocket* socket = nullptr;
  State state = State::Closed;
  bool closeFrame = false;
  bool timedOut = false;
  std::string tlsErrors;
  std::string address;  // redacted, for log lines
};

WebSocket::WebSocket(log::Logger log, Handlers handlers)
    : mImpl(std::make_unique<Impl>(std::move(log), std::move(handlers))) {}

WebSocket::~WebSocket() = default;

void WebSocket::open(const std::string& url, const std::optional<std::string>& trustedCaPem,
                     double openTimeoutSeconds) {
  Impl& impl = *mImpl;
  if (impl.socket) endQuietly(std::exchange(impl.socket, nullptr));
  impl.closeFrame = false;
  impl.tlsErrors.clear();
  impl.address = redactedAddress(url);
  const QUrl address = socketAddress(url);
  // Refusals come only after the old socket is let go, so a bad address also ends the current
  // connection.
  if (address.isEmpty()) return impl.refuse("not an absolute wss or ws address");
  const std::optional<QSslConfiguration> tls = clientTlsConfiguration(trustedCaPem, impl.log);
  if (!tls) return impl.refuse("the trusted certificate authority is unreadable");

  auto* made = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest);
  made->setProxy(QNetworkProxy::NoProxy);
  made->setSslConfiguration(*tls);
  impl.connectSignals(made);
  impl.socket = made;
  impl.state = State::Opening;
  impl.timedOut = false;
  // A peer that takes the connection but never finishes the upgrade must not keep the socket
  // opening for ever.
  const auto timeout = std::chrono::milliseconds(std::llround(std::max(openTimeoutSeconds, 0.0) * 1000.0));
  // 2.5 seconds become 2500 ms, and a negative time-out becomes 0, firing on the next turn.
  // Nothing cancels the timer when the socket opens, hence the state test.
  QTimer::singleShot(timeout, &impl.guard, [&impl, made] {
    if (impl.socket != made || impl.state != State::Opening) return;
    impl.timedOut = true;
    made->abort();
  });
  made->open(QNetworkRequest(address));
}

bool WebSocket::sendText(std::string_view text) {
  if (mImpl->state != State::Open) return false;
  const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // The count returned is of UTF-8 bytes, not of UTF-16 units: "é" is 1 unit but 2 bytes, so the
  // comparison needs the encoded size.
  return mImpl->socket->sendTextMessage(message) == message.toUtf8().size();
}

bool WebSocket::sendBinary(std::string_view bytes) {
  if (mImpl->state != State::Open) return false;
  const QByteArray message(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return mImpl->socket->sendBinaryMessage(message) == message.size();
}

bool WebSocket::ping() {
  if (mImpl->state != State::Open) return false;
  mImpl->socket->ping();
  return true;
}

void WebSocket::close(int code, std::string_view reason) {
  if (mImpl->state != State::Open) return;
  // Set before the socket's own close, so that nothing more is sent and `ended` reports `closed`.
  // A call while still opening has returned above and cancels nothing.
  mImpl->state = State::Closing;
  mImpl->socket->close(static_cast<QWebSocketProtocol::CloseCode>(code),
                       QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
}

WebSocket::State WebSocket::state() const {
  return mImpl->state;
}

}  // namespace marquo::net
