/*
 * Serves HTTP and websockets on one loopback port, with or without TLS, and records what clients
 * send. A new connection is buffered until a whole request has arrived; the request is logged and
 * answered by the handler, a queued answer, a standing answer or a 404, in that order. An upgrade
 * to the socket path goes to a websocket server that never listens itself. All of this happens in
 * Qt callbacks, so a test has to call start() and then run the event loop before anything is
 * accepted or received.
 */
#include "tests/fakes/fake_web_service.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <deque>
#include <map>

#include "tests/fakes/event_loop.h"
#include "tests/fakes/http_message.h"
#include "tests/fakes/test_certificates.h"

namespace marquo::fakes {

namespace {

// `leaf` picks which of the shared key pairs the server presents. The key is read as an EC key in
// PEM form; a pair of another kind would load as a null key.
QSslConfiguration serverConfiguration(FakeWebService::Leaf leaf) {
  const TestCertificates& certificates = TestCertificates::shared();
  const KeyPair& pair = leaf == FakeWebService::Leaf::OtherName        ? certificates.otherName
                        : leaf == FakeWebService::Leaf::OtherAuthority ? certificates.otherAuthorityLoopback
                                                                       : certificates.loopback;
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setLocalCertificate(
      QSslCertificate(QByteArray::fromStdString(fileText(pair.certificate)), QSsl::Pem));
  configuration.setPrivateKey(QSslKey(QByteArray::fromStdString(fileText(pair.key)), QSsl::Ec, QSsl::Pem));
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients show no certificate
  return configuration;
}

}  // namespace

// Members are destroyed in reverse order, so the lists go before `context` deletes the sockets it
// owns. The socket callbacks write to those lists, which is why ~FakeWebService cuts them off
// first.
struct FakeWebService::Impl {
  using Route = std::pair<std::string, std::string>;  // method, path

  // The websocket server is non-secure in both modes: with TLS, QSslServer has already done the
  // encryption on the socket it is handed.
  Impl(Transport chosenTransport, Leaf chosenLeaf)
      : transport(chosenTransport),
        leaf(chosenLeaf),
        sockets(QStringLiteral("marquo-fake"), QWebSocketServer::NonSecureMode) {
    QObject::connect(&sockets, &QWebSocketServer::newConnection, &context, [this] { acceptSocket(); });
  }

  bool start() {
    if (transport == Transport::Tls) {
      auto* secure = new QSslServer(&context);
      secure->setSslConfiguration(serverConfiguration(leaf));
      server = secure;
    } else {
      server = new QTcpServer(&context);
    }
    // Under TLS a connection joins the pending queue only after its handshake, and this signal
    // follows the queue; newConnection can come earlier, with nothing to take yet.
    QObject::connect(server, &QTcpServer::pendingConnectionAvailable, &context, [this] {
      while (QTcpSocket* socket = server->nextPendingConnection()) accept(socket);
    });
    // Port 0 lets the system choose a free one, so tests can run side by side; port() reports it
    // afterwards.
    return server->listen(QHostAddress::LocalHost, 0);
  }

  void accept(QTcpSocket* socket) {
    socket->setParent(&context);
    connections.push_back(socket);
    // Owned by the readyRead callback, so each connection has its own buffer, which goes away with
    // the socket.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [this, socket, buffer] { readable(socket, *buffer); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] { forget(socket); });
  }

  // Runs inside the socket's own signal, so the deletion must wait for the event loop. A dropped
  // answer gets here while readable() is still looping over the socket's buffer, which deleteLater
  // also keeps alive.
  void forget(QTcpSocket* socket) {
    std::erase(connections, socket);
    socket->deleteLater();
  }

  void readable(QTcpSocket* socket, QByteArray& buffer) {
    // The upgrade is tried only while nothing has been read: bytes moved into the buffer could no
    // longer reach the websocket server.
    if (buffer.isEmpty() && upgrade(socket)) return;
    buffer += socket->readAll();
    // One read may hold part of a request or several. takeRequest removes each complete one from
    // the buffer, and a partial one stays for the next readyRead.
    while (std::optional<ParsedRequest> parsed = takeRequest(buffer)) {
      log.push_back(parsed->request);
      respond(socket, chooseAnswer(parsed->request));
    }
  }

  // Hands the connection to the websocket server when its first request is an upgrade to the
  // socket path that no scripted answer refuses. The request stays unread for it.
  bool upgrade(QTcpSocket* socket) {
    // peek copies the bytes, so parsing uses up only `head` and the request remains in the socket.
    QByteArray head = socket->peek(socket->bytesAvailable());
    std::optional<ParsedRequest> parsed = takeRequest(head);
    if (!parsed) return false;
    const RecordedRequest& request = parsed->request;
    const std::optional<std::string> kind = request.header("upgrade");
    if (!kind || QString::fromStdString(*kind).toLower() != QLatin1String("websocket")) return false;
    // A queued or standing answer for the path wins, so a test can refuse a handshake: one queued
    // 401 turns away the next upgrade and lets the one after it through. The handler is not asked
    // here.
    if (request.path != socketPath || scripted(request)) return false;
    log.push_back(request);
    // Our callbacks must go before the handover, or readable() would take the handshake bytes and
    // forget() would delete a socket that now belongs to the websocket server.
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    std::erase(connections, socket);
    sockets.handleConnection(socket);
    return true;
  }

  bool scripted(const RecordedRequest& request) const {
    const Route route{request.method, request.path};
    const auto queued = queues.find(route);
    // A used-up queue stays in the map, so finding the route is not enough.
    return (queued != queues.end() && !queued->second.empty()) || standing.contains(route);
  }

  // A handler returning nullopt passes the request on. Queued answers are used once each, in
  // order; with a 500 queued and a standing 200, the first request gets the 500 and later ones the
  // 200.
  Answer chooseAnswer(const RecordedRequest& request) {
    if (handler) {
      if (std::optional<Answer> answer = handler(request)) return *answer;
    }
    const Route route{request.method, request.path};
    auto queued = queues.find(route);
    if (queued != queues.end() && !queued->second.empty()) {
      Answer answer = std::move(queued->second.front());
      queued->second.pop_front();
      return answer;
    }
    if (auto found = standing.find(route); found != standing.end()) return found->second;
    return Answer(404);
  }

  void respond(QTcpSocket* socket, const Answer& answer) {
    // A delayed answer may outlive its connection. The pointer turns null when the socket is
    // deleted, and the lambda keeps its own copy of the answer because the caller's is gone by
    // then.
    QPointer<QTcpSocket> alive(socket);
    auto send = [alive, answer] {
      if (!alive) return;
      if (answer.ending == Answer::Ending::DropConnection) {
        alive->abort();
        return;
      }
      alive->write(formatAnswer(answer));
    };
    if (answer.delay.count() > 0) {
      QTimer::singleShot(answer.delay, socket, send);
    } else {
      send();
    }
  }

  void acceptSocket() {
    while (QWebSocket* socket = sockets.nextPendingConnection()) {
      socket->setParent(&context);
      const QUrl url = socket->requestUrl();
      // The callbacks keep an index, not a reference, since `records` may move its elements as it
      // grows. Records are only ever appended, so the index stays right after the socket closes.
      const std::size_t index = records.size();
      records.push_back({url.path(QUrl::FullyEncoded).toStdString(),
                         url.query(QUrl::FullyEncoded).toStdString(),
                         {},
                         {},
                         true,
                         std::nullopt});
      live.push_back({socket, index});
      QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, index](const QString& text) {
        records[index].texts.push_back(text.toStdString());
      });
      QObject::connect(
          socket, &QWebSocket::binaryMessageReceived, socket,
          [this, index](const QByteArray& bytes) { records[index].binaries.push_back(bytes.toStdString()); });
      // closeCode() returns a code even if the peer vanished without a close frame. The code is
      // therefore stored only when aboutToClose came first, and otherwise stays nullopt.
      auto closeFrame = std::make_shared<bool>(false);
      QObject::connect(socket, &QWebSocket::aboutToClose, socket, [closeFrame] { *closeFrame = true; });
      QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket, index, closeFrame] {
        records[index].open = false;
        if (*closeFrame) records[index].closeCode = static_cast<int>(socket->closeCode());
        std::erase_if(live, [socket](const auto& entry) { return entry.first == socket; });
        socket->deleteLater();
      });
    }
  }

  // The socket accepted last among those still open; when it disconnects, the one before it takes
  // its place.
  QWebSocket* newestSocket() const { return live.empty() ? nullptr : live.back().first; }

  Transport transport;
  Leaf leaf;
  QObject context;  // parent of the servers and connections; they go with it
  QTcpServer* server = nullptr;
  QWebSocketServer sockets;
  // Plain HTTP connections only; an upgraded one is taken out.
  std::vector<QTcpSocket*> connections;
  std::vector<RecordedRequest> log;
  std::map<Route, std::deque<Answer>> queues;
  std::map<Route, Answer> standing;
  std::function<std::optional<Answer>(const RecordedRequest&)> handler;
  std::string socketPath = "/hub";
  std::vector<SocketRecord> records;
  // Open websockets, oldest first, each with its index in `records`.
  std::vector<std::pair<QWebSocket*, std::size_t>> live;
};

// A wait of zero or less is sent at once, without a timer.
Answer Answer::delayed(std::chrono::milliseconds wait, int code, std::string text) {
  Answer answer(code, std::move(text));
  answer.delay = wait;
  return answer;
}

Answer Answer::dropped() {
  Answer answer;
  answer.ending = Ending::DropConnection;
  return answer;
}

// The application object has to exist before the servers, so mImpl is made in the body and not in
// the initialiser list.
FakeWebService::FakeWebService(Transport transport, Leaf leaf) {
  ensureApplication();
  mImpl = std::make_unique<Impl>(transport, leaf);
}

// Destroying an open socket can signal a disconnect, and the callbacks would then touch lists that
// are already gone.
FakeWebService::~FakeWebService() {
  for (const auto& [socket, index] : mImpl->live) QObject::disconnect(socket, nullptr, nullptr, nullptr);
  for (QTcpSocket* socket : mImpl->connections) QObject::disconnect(socket, nullptr, nullptr, nullptr);
}

bool FakeWebService::start() {
  return mImpl->start();
}

int FakeWebService::port() const {
  return mImpl->server ? mImpl->server->serverPort() : 0;
}

std::string FakeWebService::baseAddress() const {
  const char* scheme = mImpl->transport == Transport::Tls ? "https://" : "http://";
  return scheme + std::string("127.0.0.1:") + std::to_string(port());
}

std::string FakeWebService::socketBaseAddress() const {
  const char* scheme = mImpl->transport == Transport::Tls ? "wss://" : "ws://";
  return scheme + std::string("127.0.0.1:") + std::to_string(port());
}

std::string FakeWebService::authorityPem() const {
  return TestCertificates::shared().authorityPem();
}

std::string FakeWebService::authorityFile() const {
  return TestCertificates::shared().authority.string();
}

std::string FakeWebService::otherAuthorityPem() const {
  return TestCertificates::shared().otherAuthorityPem();
}

// Calls add up: two answers for one route serve its next two requests in that order. answerAlways
// below replaces the earlier answer instead.
void FakeWebService::answer(std::string method, std::string path, Answer answer) {
  mImpl->queues[{std::move(method), std::move(path)}].push_back(std::move(answer));
}

void FakeWebService::answerAlways(std::string method, std::string path, Answer answer) {
  mImpl->standing[{std::move(method), std::move(path)}] = std::move(answer);
}

void FakeWebService::setHandler(std::function<std::optional<Answer>(const RecordedRequest&)> handler) {
  mImpl->handler = std::move(handler);
}

// The log grows while the event loop runs, so a reference to one entry should not be kept across a
// spin.
const std::vector<RecordedRequest>& FakeWebService::requests() const {
  return mImpl->log;
}

void FakeWebService::clearRequests() {
  mImpl->log.clear();
}

void FakeWebService::setSocketPath(std::string path) {
  mImpl->socketPath = std::move(path);
}

const std::vector<SocketRecord>& FakeWebService::sockets() const {
  return mImpl->records;
}

// True means that a socket was open and took the message; the bytes leave as the event loop runs.
// The length is passed along, so the text may hold NUL characters and needs no terminator.
bool FakeWebService::sendText(std::string_view text) {
  QWebSocket* socket = mImpl->newestSocket();
  if (!socket) return false;
  socket->sendTextMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

bool FakeWebService::sendBinary(std::string_view bytes) {
  QWebSocket* socket = mImpl->newestSocket();
  if (!socket) return false;
  socket->sendBinaryMessage(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return true;
}

bool FakeWebService::sendRecords(const std::vector<std::string>& records, MessageKind kind) {
  std::string message;
  // Every record ends with the separator 0x1E, the last one too: {"a", "b"} goes out as one
  // message, a, 0x1E, b, 0x1E.
  for (const std::string& record : records) message += record + '\x1e';
  return kind == MessageKind::Text ? sendText(message) : sendBinary(message);
}

// Starts the closing handshake. The socket counts as the newest until its disconnect is reported,
// so the event loop has to run before sends reach an older one.
bool FakeWebService::closeSocket(int code, std::string_view reason) {
  QWebSocket* socket = mImpl->newestSocket();
  if (!socket) return false;
  socket->close(static_cast<QWebSocketProtocol::CloseCode>(code),
                QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
  return true;
}

void FakeWebService::dropConnections() {
  // Both loops walk a copy, because abort() can report the disconnect at once and the callback
  // then erases the socket from the list itself.
  for (const auto& [socket, index] : std::vector(mImpl->live)) socket->abort();
  for (QTcpSocket* socket : std::vector(mImpl->connections)) socket->abort();
}

}  // namespace marquo::fakes
