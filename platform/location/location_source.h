#pragma once
// Where the computer is: one coarse position (city accuracy, about a kilometre), asked for
// with the user's permission.
//
// A `LocationSource` is made idle: nothing is asked and nothing is shown to the user until
// `requestAuthorization` or `startUpdates`. Everything runs on the main thread: calls are made
// there and the delegate is called there, never from inside the call that caused it (an answer
// always comes later, from the main loop).
//
// The permission answer comes through `authorizationChanged`, then `authorization()` tells it.
// While the user has not answered, the status stays `NotDetermined` for as long as that takes:
// a source never gives up on a pending question by itself. Once permission is granted,
// `startUpdates` delivers positions through `locationsUpdated` until `stopUpdates`.
//
// A source that cannot ask at all (no system bus, no location service, no agent to put the
// question to the user within the source's own time limit) calls `unavailable` once and then
// stays silent. That is neither a refusal nor a position: callers keep what they knew before.
#include <string_view>
#include <vector>

namespace marquo::location {

// Degrees, WGS 84. Sources deliver what the service reports; callers validate the range.
struct Coordinate {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const Coordinate&) const = default;
};

enum class Authorization {
  NotDetermined,  // not asked yet, or the question is still open
  Restricted,     // the system does not allow this program to ask
  Denied,         // the user or the system refused
  Granted,        // positions may be delivered
};

class LocationSource {
 public:
  // Told about the request. Every call comes on the main thread from the main loop.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // The status changed; read it from `source.authorization()`.
    virtual void authorizationChanged(LocationSource& source) = 0;
    // One or more positions, oldest first, the newest last. The list may be empty.
    virtual void locationsUpdated(LocationSource& source, const std::vector<Coordinate>& locations) = 0;
    // A failure on the way to a position (the service may still deliver one later).
    virtual void failed(LocationSource& source, std::string_view error) = 0;
    // The service cannot be reached or cannot ask the user; nothing more will come.
    virtual void unavailable(LocationSource& source, std::string_view reason) = 0;
  };

  virtual ~LocationSource() = default;

  // The delegate must outlive the source or be reset to null first. Null stops all calls.
  virtual void setDelegate(Delegate* delegate) = 0;
  virtual Authorization authorization() const = 0;
  // Asks the user for permission when the status is `NotDetermined`; otherwise does nothing.
  virtual void requestAuthorization() = 0;
  // Starts or stops delivering positions. Both may be called in any state, more than once.
  virtual void startUpdates() = 0;
  virtual void stopUpdates() = 0;
};

}  // namespace marquo::location
