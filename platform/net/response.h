#pragma once
// What one HTTP request ended with: an answer, whatever its status, or a failure that is
// never a status.
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/headers.h"

namespace marquo::net {

// An HTTP answer: every status counts, 200 and 401 and 503 alike.
struct Response {
  int status = 0;
  Headers headers;
  std::string body;
};

// Why no HTTP answer came.
enum class Failure {
  InvalidRequest,    // the address is not an http(s) address, or a header is malformed
  ConnectionFailed,  // no connection, or the connection ended before a whole answer
  TimedOut,          // the request's time-out passed first
  TlsRefused,        // the peer's certificate is not trusted for this host, or TLS failed
};

// "invalid request", "connection failed", "timed out", "TLS refused".
std::string_view failureName(Failure failure);

struct Completion {
  // Set exactly when an HTTP answer came.
  std::optional<Response> response;
  // Why there is no answer; meaningful only when `response` is empty.
  Failure failure = Failure::ConnectionFailed;
  // The library's words for the failure, for log lines; never holds the address.
  std::string detail;

  bool answered() const { return response.has_value(); }
};

}  // namespace marquo::net
