#pragma once
// HTTPS requests with completions on the main loop.
//
// `HttpClient` sends `Request`s and hands each one's `Completion` to the function given with
// it. Create, use and destroy it on the thread that runs the Qt event loop (the main thread,
// with a QCoreApplication alive); completions run on that loop, never inside `send`, exactly
// once per request while the client lives. Destroying the client aborts what is in flight and
// runs none of their completions.
//
// TLS is always verified, the certificate's name against the address's host included; the
// only seam is a request's `trustedCaPem`. Nothing is proxied, cached or kept as a cookie, and
// redirects are followed only within the same scheme, host and port, so headers such as a
// bearer token never travel to another host. A failure without answer is logged on the given
// logger with the address stripped of its query (`redactedAddress`); answers are not logged,
// whatever their status.
#include <functional>
#include <memory>

#include "platform/log/log.h"
#include "platform/net/request.h"
#include "platform/net/response.h"

namespace marquo::net {

class HttpClient {
 public:
  using Done = std::function<void(Completion)>;

  explicit HttpClient(log::Logger log);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts the request at once. A malformed request completes with `Failure::InvalidRequest`
  // on the next turn of the loop, without anything sent.
  void send(Request request, Done done);

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace marquo::net
