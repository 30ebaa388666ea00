/*
 * Sends HTTP requests through one Qt network manager and hands each outcome to the caller's
 * callback as a completion. A request is checked first; one that fails a check never reaches the
 * network and is reported from the event loop instead. Otherwise the manager starts a reply, and a
 * timer owned by that reply bounds the whole exchange. Time-out, TLS trouble and normal ending all
 * meet in the reply's finished signal, where the outcome is sorted into a response or a logged
 * failure. Everything depends on a running Qt event loop.
 */
#include "platform/net/http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <cmath>
#include <string_view>

#include "platform/net/address.h"
#include "platform/net/tls.h"

namespace marquo::net {

namespace {

// Keeps no cookie: every request goes out without one and nothing an answer sets is stored.
class NoCookies : public QNetworkCookieJar {
 public:
  QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The characters HTTP allows in a field name: "X-Id" passes, while a space, a colon or a non-ASCII
// byte does not.
bool isTokenCharacter(char character) {
  if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) return true;
  if (character >= '0' && character <= '9') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(character) != std::string_view::npos;
}

bool validHeader(const Header& header) {
  if (header.name.empty()) return false;
  for (char character : header.name) {
    if (!isTokenCharacter(character)) return false;
  }
  // The explicit length 3 keeps the NUL in the set. A line break in a value would end the field
  // early and let the rest be read as another header.
  return header.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// The address as Qt reads it, or an invalid URL when it is not an absolute http(s) address.
QUrl requestAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
  if (!url.isValid() || !web || url.host().isEmpty()) return {};
  return url;
}

Response responseOf(QNetworkReply& reply, int status) {
  Response response;
  response.status = status;
  for (const auto& [name, value] : reply.rawHeaderPairs())
    response.headers.add(name.toStdString(), value.toStdString());
  response.body = reply.readAll().toStdString();
  return response;
}

}  // namespace

struct HttpClient::Impl {
  explicit Impl(log::Logger logger) : log(std::move(logger)) {
    if (!QCoreApplication::instance())
      log.error("HttpClient made before the QCoreApplication; nothing will complete");
    // Connects directly, whatever proxy the system or application has set.
    manager.setProxy(QNetworkProxy::NoProxy);
    manager.setCookieJar(new NoCookies);  // the manager takes it
    // Redirects are followed only while scheme, host and port stay the same, so the request's
    // headers are not carried to another origin.
    manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
  }

  ~Impl() {
    // The replies go with the manager; none of them may call back into a client that is gone.
    for (QNetworkReply* reply : manager.findChildren<QNetworkReply*>()) {
      // Must come before the abort, which emits finished and would otherwise run the handler on
      // this half-destroyed object.
      QObject::disconnect(reply, nullptr, nullptr, nullptr);
      reply->abort();
    }
  }

  void fail(const Request& request, Failure failure, std::string detail, Done done) {
    log.error(std::string(methodName(request.method)) + " " + redactedAddress(request.url) + " " +
              std::string(failureName(failure)) + (detail.empty() ? "" : ": " + detail));
    Completion completion;
    completion.failure = failure;
    completion.detail = std::move(detail);
    done(std::move(completion));
  }

  // Reports through a zero timer, so the callback runs after `send` has returned, as it does for a
  // real exchange. With the manager as context, a refusal still pending when the client is
  // destroyed is dropped.
  void refuse(const Request& request, std::string detail, Done done) {
    QTimer::singleShot(0, &manager,
                       [this, request, detail = std::move(detail), done = std::move(done)]() mutable {
                         fail(request, Failure::InvalidRequest, std::move(detail), std::move(done));
                       });
  }

  QNetworkReply* start(const Request& request, const QNetworkRequest& network) {
    const QByteArray body = QByteArray::fromStdString(request.body);
    switch (request.method) {
      case Method::Get:
        return manager.get(network);
      case Method::Post:
        return manager.post(network, body);
      case Method::Patch:
        return manager.sendCustomRequest(network, "PATCH", body);
      case Method::Delete:
        // deleteResource takes no body, so a Delete that has one goes out as a custom request.
        return body.isEmpty() ? manager.deleteResource(network)
                              : manager.sendCustomRequest(network, "DELETE", body);
    }
    return manager.get(network);
  }

  void finish(QNetworkReply& reply, const Request& request, bool timedOut, const QString& tlsErrors,
              Done done) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status means the server answered, so 404 or 500 is a response here, although Qt reports it
    // as an error. A time-out wins even if the status had arrived, since the body may be
    // incomplete.
    if (status.isValid() && !timedOut) {
      Completion completion;
      completion.response = responseOf(reply, status.toInt());
      done(std::move(completion));
      return;
    }
    Failure failure = Failure::ConnectionFailed;
    // Tested first because the timer's abort leaves an error of its own on the reply.
    if (timedOut) {
      failure = Failure::TimedOut;
    } else if (reply.error() == QNetworkReply::SslHandshakeFailedError || !tlsErrors.isEmpty()) {
      failure = Failure::TlsRefused;
    }
    // Qt's own words can name the address; keep its query out of them.
    QString detail = timedOut ? QString() : reply.errorString();
    detail.replace(reply.url().toString(), QString::fromStdString(redactedAddress(request.url)));
    // "handshake failed" with the collected text "expired" becomes "handshake failed (expired)";
    // text Qt already included is not repeated.
    if (!tlsErrors.isEmpty() && !detail.contains(tlsErrors))
      detail += QLatin1String(" (") + tlsErrors + QLatin1Char(')');
    fail(request, failure, detail.toStdString(), std::move(done));
  }

  log::Logger log;
  QNetworkAccessManager manager;
};

HttpClient::HttpClient(log::Logger log) : mImpl(std::make_unique<Impl>(std::move(log))) {}

HttpClient::~HttpClient() = default;

void HttpClient::send(Request request, Done done) {
  const QUrl url = requestAddress(request.url);
  if (url.isEmpty()) return mImpl->refuse(request, "not an absolute http or https address", std::move(done));
  // Written as a negation so that NaN is refused too.
  if (!(request.timeoutSeconds > 0))
    return mImpl->refuse(request, "the time-out is not above 0", std::move(done));
  QNetworkRequest network(url);
  for (const Header& header : request.headers.fields()) {
    // One malformed field refuses the whole request. The detail gives only the name, as the value
    // may be a credential.
    if (!validHeader(header))
      return mImpl->refuse(request, "malformed header " + header.name, std::move(done));
    network.setRawHeader(QByteArray::fromStdString(header.name), QByteArray::fromStdString(header.value));
  }
  const std::optional<QSslConfiguration> tls = clientTlsConfiguration(request.trustedCaPem, mImpl->log);
  if (!tls) return mImpl->refuse(request, "the trusted certificate authority is unreadable", std::move(done));
  network.setSslConfiguration(*tls);
  network.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  network.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

  QNetworkReply* reply = mImpl->start(request, network);
  // The whole exchange must end within the time-out; Qt's own transfer time-out only measures
  // silence, so a timer of the reply's own aborts it.
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  // 2.5 s becomes 2500 ms; a span under half a millisecond rounds to 0 and expires on the next
  // pass of the event loop.
  const auto timeout = std::chrono::milliseconds(std::llround(request.timeoutSeconds * 1000.0));
  auto timedOut = std::make_shared<bool>(false);
  auto tlsErrors = std::make_shared<QString>();
  QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
    *timedOut = true;
    // The flag is set before this call because abort emits finished, whose handler reads it.
    reply->abort();
  });
  // Only records the texts, joined by "; ". The errors are not ignored, so Qt still ends the
  // handshake.
  QObject::connect(reply, &QNetworkReply::sslErrors, reply, [tlsErrors](const QList<QSslError>& errors) {
    for (const QSslError& error : errors) {
      if (!tlsErrors->isEmpty()) *tlsErrors += QLatin1String("; ");
      *tlsErrors += error.errorString();
    }
  });
  Impl* impl = mImpl.get();
  // The plain `impl` pointer holds because the destructor of Impl disconnects every reply first.
  // The reply is released with deleteLater, since its own signal is still being delivered.
  QObject::connect(
      reply, &QNetworkReply::finished, reply,
      [impl, reply, timer, request = std::move(request), done = std::move(done), timedOut, tlsErrors] {
        timer->stop();
        reply->deleteLater();
        impl->finish(*reply, request, *timedOut, *tlsErrors, done);
      });
  timer->start(timeout);
}

}  // namespace marquo::net
