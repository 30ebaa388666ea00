#pragma once
// The weather client: fetches the current weather for the user's place from the weather
// endpoint, keeps the last answer among the screen-saver defaults (key "weather"), and turns
// it into the engine's weather state, a `WeatherPlan` and a `TempReading`, which the link copies
// into the engine's options. Every time it recomputes that state it asks the link to publish.
//
// The place is the picked city, else the location file's fix, else none, in which case the
// endpoint answers for the caller's internet address. It runs only while the link runs (the
// link calls `start` and `stop`) and only while the look's real-weather switch is on.
//
// Main thread only: callers, timers and request completions alike. Each fetch cycle waits for
// the answer's freshness (EVERY to CAP seconds, as the endpoint's cache headers say), RETRY
// seconds after a failure, or not at all while the real weather is off.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/content/weather.h"
#include "platform/defaults/store.h"
#include "platform/log/log.h"
#include "platform/loop/loop.h"
#include "platform/net/headers.h"
#include "platform/net/http_client.h"
#include "saver/forecast/forecast_answer.h"
#include "saver/link/weather_feed.h"

namespace marquo {

class Forecast final : public WeatherFeed {
 public:
  using Answer = ForecastAnswer;

  // Seconds: the default and least freshness, the largest, the wait after a failed fetch, and
  // the age past which an answer is no longer shown.
  static constexpr double EVERY = 1800;
  static constexpr double CAP = 10800;
  static constexpr double RETRY = 300;
  static constexpr double STALE = 3600;
  // The shortest wait of a cycle, the request's time-out and the easing of a temperature change.
  static constexpr double LEAST_WAIT = 5;
  static constexpr double REQUEST_SECONDS = 15;
  static constexpr double EASE_SECONDS = 8;
  // The plan's `since` of a change that is long over.
  static constexpr double LONG_AGO = -1000000;

  enum class Steadiness {
    Steady,  // show the answer's kind at once, without a cross-fade (at start)
    Change,  // cross-fade from the kind shown now and ease the temperature
  };

  // What the client runs on. Every reference must outlive the client.
  struct Parts {
    loop::Loop& loop;                                   // timers and the wall clock
    defaults::Store& defaults;                          // holds the last answer and "weatherURL"
    net::HttpClient& http;                              // the requests
    std::function<bool()> realWeather;                  // the look's real-weather switch
    std::function<void()> publish;                      // hands the weather to the engine
    std::function<double()> engineTime;                 // engine seconds, the plan's clock
    std::function<std::optional<std::string>()> query;  // the place's query, if any
    bool fahrenheit = false;                            // show degrees Fahrenheit
    std::string endpoint;                               // the built-in address, https
    double requestSeconds = REQUEST_SECONDS;            // the request's time-out
  };

  // The process's client, made on first use from the link's parts.
  static Forecast& shared();
  // True when the user's region counts in degrees Fahrenheit (US, BS, BZ, KY, PW, LR, FM, MH);
  // read once.
  static bool fahrenheit();
  static bool fahrenheitRegion(const std::string& region);
  // How long an answer with these headers stays fresh, from `now` (seconds since 1970):
  // "Cache-Control" max-age, else "Expires", else EVERY; kept within EVERY and CAP.
  static double freshness(const net::Headers& headers, double now);

  explicit Forecast(Parts parts);
  Forecast(const Forecast&) = delete;
  Forecast& operator=(const Forecast&) = delete;

  // Shows the cached answer at once and runs a cycle; nothing when running.
  void start() override;
  // Stops the cycles; an answer still in flight is ignored when it comes. The plan, the
  // temperature and the cached answer stay.
  void stop() override;
  // The place or the real-weather switch changed: applies what is known and runs a cycle at
  // once. Nothing when not running.
  void changed() override;
  // The place name the endpoint gives for the internet address: the cached one when the last
  // answer has it, else asked of the endpoint when the real weather is on and no place is
  // known, else none. `done` runs once, possibly before this returns.
  void ipCity(std::function<void(std::optional<std::string>)> done);

  WeatherPlan plan() const override { return mPlan; }
  std::optional<TempReading> temp() const override { return mTemp; }
  bool running() const { return mRunning; }

  // The request address: "MARQUO_WEATHER_URL" when set, else "weatherURL" among the defaults,
  // else the built-in address; then "?" and the query when one is given. The first two may be
  // http (test services and local endpoints); nothing when the chosen text is no http or https
  // address.
  std::optional<std::string> url(const std::optional<std::string>& query) const;
  // The cached answer when it decodes, has a kind and was fetched for the current place.
  std::optional<Answer> last() const;
  // Stores the answer (none removes it) and synchronises the defaults.
  void setLast(const std::optional<Answer>& answer);

  // Turns the cached answer into the plan and temperature, logs them and publishes.
  void apply(Steadiness steadiness);
  // One fetch cycle.
  void round();

 private:
  void heard(const net::Completion& completion, const std::optional<std::string>& query);
  void failed(const std::string& reason);
  void wait(double seconds);
  void take(const std::optional<Answer>& answer, WeatherKind kind, Steadiness steadiness);

  loop::Loop& mLoop;
  defaults::Store& mDefaults;
  net::HttpClient& mHttp;
  std::function<bool()> mRealWeather;
  std::function<void()> mPublish;
  std::function<double()> mEngineTime;
  std::function<std::optional<std::string>()> mQuery;
  bool mFahrenheit;
  std::string mEndpoint;
  double mRequestSeconds;
  log::Logger mLog;

  loop::Timer mTimer;
  bool mRunning = false;
  WeatherPlan mPlan{WeatherKind::clear, WeatherKind::clear, LONG_AGO};
  std::optional<TempReading> mTemp;
  // Timers and completions reach the client only while this lives.
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace marquo
