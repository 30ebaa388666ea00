/*
 * Turns GeoClue's chain of asynchronous D-Bus calls into delegate calls. The steps run in order:
 * onClient receives a client and starts it, onStarted records the grant, and a position's path,
 * read after the start or announced by a signal, goes through fetchLocation and onLocation to
 * deliver. They share one State, whose stage decides whether a step still counts and whose
 * updating flag decides whether a position is passed on or parked. The state can outlive the
 * source, because pending calls keep references to it; its cleared owner then silences it.
 */
#include "platform/location/geoclue_source.h"

#include <geoclue.h>

#include <optional>
#include <string_view>
#include <utility>

#include "platform/log/log.h"

namespace marquo::location {
namespace {

constexpr const char* SERVICE = "org.freedesktop.GeoClue2";
constexpr const char* NO_LOCATION = "/";

// Nothing sets Idle again, so a source asks GeoClue for a client at most once; later starts reuse
// that client through Stopped and Starting.
enum class Stage {
  Idle,         // nothing asked yet
  Connecting,   // waiting for GeoClue to hand out a client (it waits for the agent first)
  Starting,     // the client is being started: the agent may be asking the user
  Running,      // started: positions come as GeoClue finds them
  Stopped,      // started once and stopped again
  Unavailable,  // no bus, no service, no agent in time, or a failure on the way
};

void logFailure(std::string_view call, const GError* error) {
  std::string line = "Marquo location: ";
  line += call;
  line += " failed: ";
  line += error != nullptr && error->message != nullptr ? error->message : "unknown error";
  log::systemLog(line, log::Level::Error);
}

}  // namespace

struct GeoClueSource::State {
  std::string desktopId;
  std::chrono::milliseconds agentWait{};
  LocationSource* owner = nullptr;  // null once the source is gone: no delegate call after that
  Delegate* delegate = nullptr;
  Authorization authorization = Authorization::NotDetermined;
  Stage stage = Stage::Idle;
  bool updating = false;
  std::optional<Coordinate> pending;  // found while updates were off, delivered when they start
  GCancellable* cancellable = nullptr;
  GClueClient* client = nullptr;
  gulong locationHandler = 0;
  guint agentTimer = 0;
  guint deliverIdle = 0;

  ~State() {
    if (agentTimer != 0) g_source_remove(agentTimer);
    if (deliverIdle != 0) g_source_remove(deliverIdle);
    if (client != nullptr) {
      if (locationHandler != 0) g_signal_handler_disconnect(client, locationHandler);
      g_object_unref(client);
    }
    if (cancellable != nullptr) g_object_unref(cancellable);
  }

  template <typename Call>
  void tell(Call call) {
    if (owner != nullptr && delegate != nullptr) call(*delegate, *owner);
  }
};

namespace {

using State = GeoClueSource::State;
using Delegate = LocationSource::Delegate;

// Each asynchronous call holds the state until its callback, which comes even when cancelled.
gpointer hold(const std::shared_ptr<State>& state) {
  return new std::shared_ptr<State>(state);
}

// Must run exactly once for each hold, first thing in the callback: it frees the heap-held
// reference and hands it back as a local, which keeps the state alive even if the delegate
// destroys the source during the call.
std::shared_ptr<State> release(gpointer data) {
  auto* held = static_cast<std::shared_ptr<State>*>(data);
  std::shared_ptr<State> state = std::move(*held);
  delete held;
  return state;
}

bool cancelled(const GError* error) {
  return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) != FALSE;
}

void becomeUnavailable(State& state, std::string_view reason) {
  if (state.stage == Stage::Unavailable) return;
  state.stage = Stage::Unavailable;
  if (state.agentTimer != 0) {
    g_source_remove(state.agentTimer);
    state.agentTimer = 0;
  }
  // Ends a client request still in flight, whose callback then sees the cancelled error and
  // reports nothing more. The cancellable is never reset, so Unavailable is final.
  g_cancellable_cancel(state.cancellable);
  state.tell([&](Delegate& delegate, LocationSource& owner) { delegate.unavailable(owner, reason); });
}

// The agent (or GeoClue's own configuration) refused this program.
void refuse(State& state) {
  // Stopped together with Denied cannot restart: startUpdates starts a stopped client only when
  // the status is Granted.
  state.stage = Stage::Stopped;
  state.authorization = Authorization::Denied;
  state.tell([&](Delegate& delegate, LocationSource& owner) { delegate.authorizationChanged(owner); });
}

// Takes the coordinate by value because onDeliverPending passes the content of pending, which is
// reset here before the delegate call. While updates are off only the newest position is kept: A
// then B leaves B.
void deliver(State& state, Coordinate coordinate) {
  if (!state.updating) {
    state.pending = coordinate;
    return;
  }
  state.pending.reset();
  const std::vector<Coordinate> locations{coordinate};
  state.tell([&](Delegate& delegate, LocationSource& owner) { delegate.locationsUpdated(owner, locations); });
}

void onLocation(GObject*, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<State> state = release(data);
  GError* error = nullptr;
  GClueLocation* location = gclue_location_proxy_new_for_bus_finish(result, &error);
  if (location == nullptr) {
    if (!cancelled(error)) {
      logFailure("reading the GeoClue location", error);
      state->tell([&](Delegate& delegate, LocationSource& owner) { delegate.failed(owner, error->message); });
    }
    g_clear_error(&error);
    return;
  }
  const Coordinate coordinate{gclue_location_get_latitude(location), gclue_location_get_longitude(location)};
  g_object_unref(location);
  // The client may have been stopped while the proxy was being made; a position that arrives then
  // is dropped, not parked.
  if (state->stage == Stage::Running) deliver(*state, coordinate);
}

void fetchLocation(const std::shared_ptr<State>& state, const char* path) {
  if (path == nullptr || std::string_view(path) == NO_LOCATION) return;
  gclue_location_proxy_new_for_bus(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_NONE, SERVICE, path,
                                   state->cancellable, onLocation, hold(state));
}

// The client's "LocationUpdated" signal. It holds the state weakly: the state owns the client.
void onLocationUpdated(GClueClient*, const gchar*, const gchar* newPath, gpointer data) {
  const std::shared_ptr<State> state = static_cast<std::weak_ptr<State>*>(data)->lock();
  // A signal that arrives while still Starting is skipped; onStarted reads the client's current
  // location itself.
  if (state == nullptr || state->stage != Stage::Running) return;
  fetchLocation(state, newPath);
}

void dropWeakState(gpointer data, GClosure*) {
  delete static_cast<std::weak_ptr<State>*>(data);
}

void onStarted(GObject*, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<State> state = release(data);
  GError* error = nullptr;
  if (gclue_client_call_start_finish(state->client, result, &error) == FALSE) {
    if (cancelled(error)) {
      g_clear_error(&error);
      return;
    }
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED) != FALSE) {
      refuse(*state);
    } else {
      logFailure("starting the GeoClue client", error);
      becomeUnavailable(*state, error->message);
    }
    g_clear_error(&error);
    return;
  }
  // Stage and status are set before the delegate is told, so a startUpdates or stopUpdates made
  // inside authorizationChanged acts on a running client.
  state->stage = Stage::Running;
  // True for the first successful start only. After a stop and a restart the status is already
  // Granted, and the delegate is not told again.
  const bool answered = state->authorization != Authorization::Granted;
  state->authorization = Authorization::Granted;
  if (answered) {
    state->tell([&](Delegate& delegate, LocationSource& owner) { delegate.authorizationChanged(owner); });
  }
  // The delegate may have ended the source in its call; GeoClue may already hold a position.
  if (state->owner != nullptr) fetchLocation(state, gclue_client_get_location(state->client));
}

// Does not touch the stage: stopUpdates has set it already, and a new start may be under way by
// the time this answer comes.
void onStopped(GObject*, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<State> state = release(data);
  GError* error = nullptr;
  if (gclue_client_call_stop_finish(state->client, result, &error) == FALSE) {
    if (!cancelled(error)) logFailure("stopping the GeoClue client", error);
    g_clear_error(&error);
  }
}

void start(const std::shared_ptr<State>& state) {
  state->stage = Stage::Starting;
  gclue_client_call_start(state->client, state->cancellable, onStarted, hold(state));
}

void onClient(GObject*, GAsyncResult* result, gpointer data) {
  const std::shared_ptr<State> state = release(data);
  GError* error = nullptr;
  GClueClient* client = gclue_client_proxy_create_full_finish(result, &error);
  if (client == nullptr) {
    // Cancelled: the source is gone, or the agent wait ran out and already said so.
    if (!cancelled(error)) {
      logFailure("asking GeoClue for a client", error);
      if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED) != FALSE) {
        refuse(*state);
      } else {
        becomeUnavailable(*state, error->message);
      }
    }
    g_clear_error(&error);
    return;
  }
  if (state->agentTimer != 0) {
    g_source_remove(state->agentTimer);
    state->agentTimer = 0;
  }
  state->client = client;
  state->locationHandler =
      g_signal_connect_data(client, "location-updated", G_CALLBACK(onLocationUpdated),
                            new std::weak_ptr<State>(state), dropWeakState, GConnectFlags{});
  // Starting is when the agent asks the user: no time limit, the user may take as long as needed.
  g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(client), G_MAXINT);
  start(state);
}

gboolean onAgentWaitOver(gpointer data) {
  State* state = static_cast<State*>(data);
  // This timer ends itself by returning G_SOURCE_REMOVE, so its id is cleared first; otherwise
  // becomeUnavailable would remove it too.
  state->agentTimer = 0;
  log::systemLog("Marquo location: no answer from GeoClue in time (no agent?)", log::Level::Error);
  becomeUnavailable(*state, "no answer from the location service in time");
  return G_SOURCE_REMOVE;
}

gboolean onDeliverPending(gpointer data) {
  State* state = static_cast<State*>(data);
  state->deliverIdle = 0;
  // Checked again because things may have changed since startUpdates queued this: a stopUpdates
  // leaves the position parked, and a fresh position delivered meanwhile has emptied pending.
  if (state->pending && state->updating && state->stage == Stage::Running) deliver(*state, *state->pending);
  return G_SOURCE_REMOVE;
}

}  // namespace

GeoClueSource::GeoClueSource(std::string desktopId, std::chrono::milliseconds agentWait)
    : mState(std::make_shared<State>()) {
  mState->desktopId = std::move(desktopId);
  mState->agentWait = agentWait;
  mState->owner = this;
  mState->cancellable = g_cancellable_new();
}

GeoClueSource::~GeoClueSource() {
  mState->owner = nullptr;
  mState->delegate = nullptr;
  g_cancellable_cancel(mState->cancellable);
  // The state's destructor would remove the timers too, but it may run only after the last
  // cancelled callback; taken out here, they cannot fire for a source that is gone.
  if (mState->agentTimer != 0) {
    g_source_remove(mState->agentTimer);
    mState->agentTimer = 0;
  }
  if (mState->deliverIdle != 0) {
    g_source_remove(mState->deliverIdle);
    mState->deliverIdle = 0;
  }
}

void GeoClueSource::setDelegate(Delegate* delegate) {
  mState->delegate = delegate;
}

Authorization GeoClueSource::authorization() const {
  return mState->authorization;
}

void GeoClueSource::requestAuthorization() {
  if (mState->stage != Stage::Idle || mState->authorization != Authorization::NotDetermined) return;
  mState->stage = Stage::Connecting;
  // Zero or a negative wait becomes 1 ms. Cast to unsigned as it is, -1 would turn into 4294967295
  // ms, almost 50 days; the default of 5000 passes unchanged.
  const auto wait = static_cast<guint>(mState->agentWait.count() > 0 ? mState->agentWait.count() : 1);
  mState->agentTimer = g_timeout_add(wait, onAgentWaitOver, mState.get());
  gclue_client_proxy_create_full(mState->desktopId.c_str(), GCLUE_ACCURACY_LEVEL_CITY,
                                 GCLUE_CLIENT_PROXY_CREATE_AUTO_DELETE, mState->cancellable, onClient,
                                 hold(mState));
}

void GeoClueSource::startUpdates() {
  // Set in every stage: while Connecting or Starting the flag is all that is needed, as deliver
  // reads it when the first position comes.
  mState->updating = true;
  switch (mState->stage) {
    case Stage::Idle:
      requestAuthorization();
      break;
    case Stage::Stopped:
      if (mState->authorization == Authorization::Granted) start(mState);
      break;
    case Stage::Running:
      if (mState->pending && mState->deliverIdle == 0) {
        // Delivered from an idle callback, since the delegate must not be called from inside
        // startUpdates. The id check keeps repeated calls from queueing it twice.
        mState->deliverIdle = g_idle_add(onDeliverPending, mState.get());
      }
      break;
    case Stage::Connecting:
    case Stage::Starting:
    case Stage::Unavailable:
      break;
  }
}

void GeoClueSource::stopUpdates() {
  mState->updating = false;
  // Before Running only the flag changes: the client still finishes starting, and its newest
  // position is parked until startUpdates.
  if (mState->stage != Stage::Running) return;
  mState->stage = Stage::Stopped;
  gclue_client_call_stop(mState->client, mState->cancellable, onStopped, hold(mState));
}

}  // namespace marquo::location
