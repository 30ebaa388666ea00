#pragma once
// The push channel as the link uses it: a socket to the service's hub that tells the link
// when something changed for the device.
//
// The link opens it after a successful sync chain (with the API base and the device token),
// closes it when it stops and when the service refuses the token, and asks whether a socket is
// set (`active`) and whether the service acknowledged it (`connected`). Main thread only.
#include <functional>
#include <string>

namespace marquo {

class HubChannel {
 public:
  struct Handlers {
    std::function<void(const std::string& target)> invoked;  // an invocation arrived
    std::function<void()> lost;  // the socket was lost or refused after it was opened
  };

  virtual ~HubChannel() = default;

  // Closes any former socket quietly, then opens one to the hub of the API base `base`
  // authenticated by `token`; `handlers` run for the new socket only.
  virtual void open(const std::string& base, const std::string& token, Handlers handlers) = 0;
  // Closes the socket with the close code 1000 (normal closure); `lost` is not called and
  // nothing reconnects. Nothing when no socket is set.
  virtual void close() = 0;
  // A socket is set (open, whether or not acknowledged).
  virtual bool active() const = 0;
  // The service acknowledged the handshake on the current socket.
  virtual bool connected() const = 0;
};

}  // namespace marquo
