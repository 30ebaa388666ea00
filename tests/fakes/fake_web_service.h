#pragma once
// A loopback web service for tests, run in-process on the Qt event loop: HTTP/1.1 on one port
// of 127.0.0.1, over TLS (the web control service, with its websocket on the same port) or in
// plain text (the weather endpoint and the version file, reached through the address their
// environment variables give).
//
// Every request is recorded. Answers are scripted: a handler, then a queue per method and
// path, then a standing answer per method and path, else 404 with an empty body. An answer can
// wait before it is sent (past a client's time-out, say) or drop the connection unanswered.
// A request with "Upgrade: websocket" to the websocket path is recorded like any other and
// becomes a websocket, unless a queued or standing answer is scripted for its method and path
// (a 401, say), which is then sent instead; the handler is not asked about upgrades.
//
//   FakeWebService service;                       // TLS, the loopback leaf of the test CA
//   service.start();
//   service.answer("POST", "/marquo/api/v1/devices/register", {201, R"({"token":"t"})"});
//   request.url = service.baseAddress() + "/marquo/api/v1/devices/register";
//   request.trustedCaPem = service.authorityPem();
//   ... spinUntil([&] { return service.requests().size() == 1; });
//   service.requests()[0].header("authorization");
//
// Use on the thread that runs the event loop; `ensureApplication` is called by the
// constructor.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marquo::fakes {

using FieldList = std::vector<std::pair<std::string, std::string>>;

// The value of the first field named `name`, ignoring ASCII case; none when absent.
std::optional<std::string> fieldValue(const FieldList& fields, std::string_view name);

struct RecordedRequest {
  std::string method;  // as sent: "GET", "PATCH", …
  std::string path;    // without the query, percent-encoding as sent
  std::string query;   // the text after "?", empty when none
  FieldList headers;   // in order, names as sent
  std::string body;

  std::optional<std::string> header(std::string_view name) const { return fieldValue(headers, name); }
};

struct Answer {
  Answer(int code = 200, std::string text = {}, FieldList fields = {})
      : status(code), body(std::move(text)), headers(std::move(fields)) {}
  // Sent only after `wait`.
  static Answer delayed(std::chrono::milliseconds wait, int code = 200, std::string text = {});
  // The connection is dropped instead of answered.
  static Answer dropped();

  int status = 200;
  std::string body;
  FieldList headers;  // besides Content-Length, which is always sent
  std::chrono::milliseconds delay{0};
  enum class Ending { Answer, DropConnection } ending = Ending::Answer;
};

// A websocket as the service sees it.
struct SocketRecord {
  std::string path;
  std::string query;
  std::vector<std::string> texts;     // text messages the client sent, in order
  std::vector<std::string> binaries;  // binary messages the client sent
  bool open = true;
  std::optional<int> closeCode;  // the code of the client's close frame, once closed
};

class FakeWebService {
 public:
  enum class Transport { Tls, Plain };
  // Which certificate a TLS service shows.
  enum class Leaf { Loopback, OtherName, OtherAuthority };
  enum class MessageKind { Text, Binary };

  explicit FakeWebService(Transport transport = Transport::Tls, Leaf leaf = Leaf::Loopback);
  ~FakeWebService();
  FakeWebService(const FakeWebService&) = delete;
  FakeWebService& operator=(const FakeWebService&) = delete;

  // Listens on 127.0.0.1 at a free port; false when that fails.
  bool start();
  int port() const;
  // "https://127.0.0.1:PORT" or "http://127.0.0.1:PORT", without a trailing slash.
  std::string baseAddress() const;
  // "wss://127.0.0.1:PORT" or "ws://…".
  std::string socketBaseAddress() const;
  // The test CA's certificate (PEM) that clients trust; the second CA, trusted by nobody.
  std::string authorityPem() const;
  std::string authorityFile() const;
  std::string otherAuthorityPem() const;

  // Scripting. `path` is matched without the query.
  void answer(std::string method, std::string path, Answer answer);        // once, in turn
  void answerAlways(std::string method, std::string path, Answer answer);  // whenever the queue is empty
  void setHandler(std::function<std::optional<Answer>(const RecordedRequest&)> handler);
  const std::vector<RecordedRequest>& requests() const;
  void clearRequests();

  // The websocket. Only requests to this path are upgraded ("/hub" unless set).
  void setSocketPath(std::string path);
  const std::vector<SocketRecord>& sockets() const;
  // Sends one message on the newest open socket; false when none is open.
  bool sendText(std::string_view text);
  bool sendBinary(std::string_view bytes);
  // One message holding every record, each followed by the record separator 0x1E.
  bool sendRecords(const std::vector<std::string>& records, MessageKind kind = MessageKind::Text);
  // Closes the newest open socket with a close frame.
  bool closeSocket(int code, std::string_view reason = {});
  // Drops every TCP connection at once, websockets included, without a close frame.
  void dropConnections();

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace marquo::fakes
