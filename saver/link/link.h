#pragma once
// The plug-in's one long-lived link object: the saver's own look and the device's link with
// the web control service, the only place that hands content and options to the engine.
//
// It keeps the look and the link state in the screen-saver defaults of the module
// "studio.pellwick.marquo.saver" (keys "look" and "state") and the device's bearer token in the
// credential store; runs the sync chain against the service (register, device state, version
// report, sync, pairing code), one chain at a time; reports which synced sign shows; and runs
// a 60-second tick (sync or poll, then publish) and a 1-second tick (the now-showing report).
//
// Everything runs on the main thread: callers, timers and network completions alike. The
// views, the options window and the sound player reach it through `Link::shared()`; tests make
// their own with `Parts` of their choosing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/content/saver_look.h"
#include "engine/content/sign_content.h"
#include "engine/content/sign_options.h"
#include "platform/defaults/store.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/loop/loop.h"
#include "platform/loop/notification_centre.h"
#include "platform/net/http_client.h"
#include "platform/resources/bundle.h"
#include "saver/link/back_off.h"
#include "saver/link/hub_channel.h"
#include "saver/link/link_config.h"
#include "saver/link/link_doc.h"
#include "saver/link/link_engine.h"
#include "saver/link/link_fail.h"
#include "saver/link/link_saved.h"
#include "saver/link/link_settings.h"
#include "saver/link/token_vault.h"
#include "saver/link/weather_feed.h"

namespace marquo {

class Link {
 public:
  using Saved = LinkSaved;
  using Doc = LinkDoc;
  using Settings = LinkSettings;
  using Fail = LinkFail;

  // What a link runs on. Every reference must outlive the link.
  struct Parts {
    loop::Loop& loop;                   // timers and the wall clock
    defaults::Store& defaults;          // the module's defaults
    TokenVault& vault;                  // the device token in the credential store
    net::HttpClient& http;              // requests to the service
    LinkEngine& engine;                 // where content and options go
    HubChannel& hub;                    // the push channel
    WeatherFeed& weather;               // the weather client
    loop::NotificationCentre& centre;   // where `changed()` is posted
    LinkConfig config;                  // addresses, version, time-out
    std::function<std::string()> lang;  // the interface language, two letters
  };

  // The answer of one call: the answer's JSON object (empty when the body is not one), or why
  // the call failed.
  struct Reply {
    json::Value answer = json::Value::object();
    std::optional<Fail> fail;

    bool ok() const { return !fail.has_value(); }
  };

  // The module of the plug-in's defaults and of its log subsystem.
  static const std::string& module();
  // The notification posted after every publish and version check: "MarquoSaverChanged".
  static const std::string& changed();
  // The plug-in's own bundle, the one that holds this code.
  static const Bundle& bundle();
  // The module's defaults, made once; shared with the weather client and the location store.
  static defaults::Store& defaults();
  // The process's link, made on first use from the standard parts; its state and look are
  // read before it is handed out.
  static Link& shared();

  // The update notice: the newest version known and the https address that downloads it.
  struct Update {
    std::string version;
    std::string address;
  };

  // The wait before a lost hub is opened again, growing with every try since the hub was last
  // seen connected: 15 to 30 seconds the first time, 30 to 60 seconds after that.
  static constexpr BackOff::Policy HUB_BACK_OFF{30, 60};

  // Sets the fields to their initial values and reads the stored state and look. `random`
  // draws the hub's reconnection waits (uniform in 0...1; the system's generator when empty).
  explicit Link(Parts parts, BackOff::Random random = {});
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Starts the link once: reads state and look, publishes, starts the weather client, runs
  // the sync chain and the two ticks. Nothing while running.
  void start();
  // Stops the ticks, a pending reconnection, the weather client and the hub. Nothing when not
  // running. Neither persists nor ends a chain in flight, which completes normally.
  void stop();
  // Hands the content and options built from the link to the engine, each only when it
  // differs from what the engine holds (options first), then posts `changed()`.
  void publish();
  // Stores the whole edited look and publishes it; tells the weather client when its
  // real-weather switch changed.
  void setLook(SaverLook look);
  // Runs the sync chain, or marks it to run once more when one is in flight.
  void refresh();
  // Ends the pairing on the service and locally, whatever the service answers, then runs the
  // chain again and calls `done`.
  void unlink(std::function<void()> done);

  // Fetches the version file, without token, when the last good fetch is more than a day old
  // (or stored as later than now); returns at once. A good fetch stores "latest", "latestUrl"
  // (only an https address; removed otherwise) and "latestAt" among the defaults and posts
  // `changed()`. Nothing is stored after a failure, so the next call fetches again.
  void checkVersion();
  // The update notice when the stored "latest" is newer than this plug-in's `version()`; its
  // address is the stored "latestUrl" when that is an https address the desktop may open,
  // else the download page. Reads the defaults as they are now.
  std::optional<Update> update() const;
  // True when the dotted version `a` is newer than `b`: pieces split at ".", empty pieces
  // dropped, each a decimal integer with an optional sign (anything else, or a number beyond
  // 64 bits, counts as 0), compared in order with missing pieces as 0.
  static bool newer(std::string_view a, std::string_view than);

  // The engine's content and options from the look, the synced documents, the settings and
  // the weather. No effect.
  std::pair<SignContent, SignOptions> content() const;

  // An internet date text (a JSON string) in seconds since 1970; none for anything else. A
  // time without zone is UTC; offsets east and west of UTC are read alike.
  static std::optional<double> date(const json::Value& value);

  const SaverLook& look() const { return mLook; }
  const Saved& saved() const { return mSaved; }
  bool reachable() const { return mReachable; }
  bool running() const { return mRunning; }
  bool busy() const { return mBusy; }
  const std::string& version() const { return mConfig.version; }
  const std::string& api() const { return mConfig.api; }
  const std::string& versionURL() const { return mConfig.versionFile; }
  const std::string& downloadPage() const { return mConfig.downloadPage; }
  // The service's clock minus the local clock, milliseconds; none before an answer with "now".
  std::optional<double> skew() const { return mSkew; }
  // The block last reported as showing.
  const std::optional<std::string>& reported() const { return mReported; }
  // Hub reconnections since the hub was last seen connected.
  std::int64_t tries() const { return mBackOff.tries(); }

 private:
  enum class Auth { None, Token };
  enum class ChainEnd { Succeeded, Failed };
  using Done = std::function<void(const Reply&)>;

  // State and store.
  void load();
  void persist();
  void minute();
  double nowMs() const;
  std::weak_ptr<const void> guard() const { return mAlive; }

  // Calls to the service.
  void call(net::Method method, const std::string& path, std::optional<json::Value> body, Auth auth,
            Done done);
  void answered(const net::Completion& completion, const std::optional<std::string>& sentToken, Auth auth,
                double sentMs, const Done& done);
  void resetRefusedToken();

  // The sync chain, one step a function.
  void registerDevice();
  void readDevice();
  void reportVersion(const std::string& former);
  void sync();
  void fetchCode();
  void finish(ChainEnd end);
  void takeDevice(const json::Value& device);
  void takeDocuments(const json::Value& answer);

  // The push channel and the now-showing report.
  void connect();
  void hubLost();
  void reportShowing();

  // The version check's answer, for a fetch started at `started` seconds since 1970.
  void versionFetched(const net::Completion& completion, double started);

  loop::Loop& mLoop;
  defaults::Store& mDefaults;
  TokenVault& mVault;
  net::HttpClient& mHttp;
  LinkEngine& mEngine;
  HubChannel& mHub;
  WeatherFeed& mWeather;
  loop::NotificationCentre& mCentre;
  LinkConfig mConfig;
  std::function<std::string()> mLang;
  log::Logger mLog;

  Saved mSaved;
  bool mReachable = true;
  bool mRunning = false;
  bool mBusy = false;
  bool mAgain = false;
  bool mConflictRerun = false;  // this chain reruns for a refused pairing code
  loop::Timer mTick;
  loop::Timer mWatch;
  loop::Timer mRetry;
  std::optional<double> mSkew;
  std::optional<std::string> mReported;
  BackOff mBackOff;
  SaverLook mLook;
  // A token found among the defaults that the credential store has not taken yet.
  std::optional<std::string> mUnmovedToken;
  // Completions and hub handlers reach the link only while this lives.
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace marquo
