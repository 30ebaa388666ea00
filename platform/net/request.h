#pragma once
// One HTTP request as the caller describes it to `HttpClient::send`.
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/headers.h"

namespace marquo::net {

enum class Method { Get, Post, Patch, Delete };

// "GET", "POST", "PATCH", "DELETE".
std::string_view methodName(Method method);

struct Request {
  Method method = Method::Get;
  // An absolute "https://" (or, for loopback fakes and plain endpoints, "http://") address.
  std::string url;
  // Sent as given, in order. A name must be an HTTP token and no value may hold a line break
  // or NUL; a request that breaks this is refused before anything is sent.
  Headers headers;
  // The request body, sent as is; empty sends none (POST and PATCH then say length 0).
  std::string body;
  // Seconds from `send` until the whole answer must have arrived; past it the request is
  // aborted and completes as `Failure::TimedOut`. Must be above 0.
  double timeoutSeconds = 10;
  // When set, the PEM text of the one certificate authority trusted for this request, in place
  // of the system's roots (tests trust their loopback service's CA this way). The peer's
  // certificate is verified either way, its name against the address's host included.
  std::optional<std::string> trustedCaPem;
};

}  // namespace marquo::net
