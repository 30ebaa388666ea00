#pragma once
// A push channel that records what the link opened and how often it closed a socket.
#include <string>
#include <vector>

#include "saver/link/hub_channel.h"

namespace marquo::testing {

class RecordingHub final : public HubChannel {
 public:
  struct Opening {
    std::string base;
    std::string token;
  };

  void open(const std::string& base, const std::string& token, Handlers given) override {
    openings.push_back({base, token});
    handlers = std::move(given);
    socket = true;
  }
  void close() override {
    if (socket) ++closes;
    socket = false;
    acknowledged = false;
  }
  bool active() const override { return socket; }
  bool connected() const override { return acknowledged; }

  std::vector<Opening> openings;
  int closes = 0;  // sockets closed with code 1000
  Handlers handlers;
  bool socket = false;
  bool acknowledged = false;
};

}  // namespace marquo::testing
