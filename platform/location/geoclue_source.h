#pragma once
// The location source backed by GeoClue2 on the system bus, at city accuracy.
//
// `requestAuthorization` asks GeoClue for a client (GeoClue first waits for the user's location
// agent, which puts questions to the user) and starts it; starting is when the agent asks the
// user, and an "access denied" answer reads as `Denied`, a started client as `Granted`.
//
// GeoClue keeps a client request waiting for an agent for 25 s when none runs; this source
// does not wait that long: without a client within `agentWait` it gives up and reports
// `unavailable`, as it does at once when there is no system bus or no GeoClue service. Once
// the client exists, starting it has no time limit, because the agent may be waiting for the
// user's answer.
//
// GLib delivers the answers on the thread-default main context of the thread that made the
// source, which must be the main thread; Qt's main loop on Linux runs that context, and a
// program without Qt must iterate it.
#include <chrono>
#include <memory>
#include <string>

#include "platform/location/location_source.h"

namespace marquo::location {

class GeoClueSource final : public LocationSource {
 public:
  static constexpr std::chrono::milliseconds DEFAULT_AGENT_WAIT{5000};

  // `desktopId` is the name GeoClue and the agent know this program by (its desktop file's
  // name without ".desktop").
  explicit GeoClueSource(std::string desktopId, std::chrono::milliseconds agentWait = DEFAULT_AGENT_WAIT);
  // Cancels whatever is pending; no delegate call comes afterwards.
  ~GeoClueSource() override;
  GeoClueSource(const GeoClueSource&) = delete;
  GeoClueSource& operator=(const GeoClueSource&) = delete;

  void setDelegate(Delegate* delegate) override;
  Authorization authorization() const override;
  void requestAuthorization() override;
  void startUpdates() override;
  void stopUpdates() override;

  struct State;  // the GLib objects of the request, shared with its pending callbacks

 private:
  std::shared_ptr<State> mState;
};

}  // namespace marquo::location
