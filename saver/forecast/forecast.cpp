/*
 * Keeps the weather current with a cycle that renews itself: `round` either waits out the stored
 * answer or sends a request, and `heard` or `failed` then applies the outcome and sets the timer
 * for the next `round`. Answers travel through the defaults: `heard` stores one and `apply` reads
 * it back through `last`, so a cached answer and a new one reach the plan and the temperature by
 * the same path. `mRunning` guards the cycle, so a timer or completion that comes while the client
 * is stopped changes nothing.
 */
#include "saver/forecast/forecast.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "saver/forecast/http_date.h"
#include "saver/link/link.h"

namespace marquo {
namespace {

constexpr const char* ANSWER_KEY = "weather";
constexpr const char* ENDPOINT_KEY = "weatherURL";
constexpr const char* ENDPOINT_VARIABLE = "MARQUO_WEATHER_URL";

// A number with one decimal and a point, whatever the locale.
std::string oneDecimal(double value) {
  // A huge value does not fit: 1e100 has 101 digits before the point, so `to_chars` reports an
  // error and the text becomes "?".
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  if (written.ec != std::errc()) return "?";
  return std::string(buffer, written.ptr);
}

// "http://host..." or "https://host...": a scheme and a host, nothing else.
bool isWebAddress(const std::string& text, bool allowPlain) {
  for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
    if (scheme == "http://" && !allowPlain) continue;
    if (!text.starts_with(scheme)) continue;
    const std::string_view rest = std::string_view(text).substr(scheme.size());
    return !rest.empty() && rest.front() != '/' && rest.find_first_of(" \t\r\n?#") == std::string_view::npos;
  }
  return false;
}

std::optional<std::string> bodyText(const std::optional<defaults::Data>& data) {
  if (!data) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(data->data()), data->size());
}

}  // namespace

Forecast::Forecast(Parts parts)
    : mLoop(parts.loop),
      mDefaults(parts.defaults),
      mHttp(parts.http),
      mRealWeather(std::move(parts.realWeather)),
      mPublish(std::move(parts.publish)),
      mEngineTime(std::move(parts.engineTime)),
      mQuery(std::move(parts.query)),
      mFahrenheit(parts.fahrenheit),
      mEndpoint(std::move(parts.endpoint)),
      mRequestSeconds(parts.requestSeconds),
      mLog(Link::module(), "weather") {}

bool Forecast::fahrenheitRegion(const std::string& region) {
  for (const char* code : {"US", "BS", "BZ", "KY", "PW", "LR", "FM", "MH"}) {
    if (region == code) return true;
  }
  return false;
}

double Forecast::freshness(const net::Headers& headers, double now) {
  // Stays empty until a header gives a usable number, so an unreadable max-age still lets
  // "Expires" decide.
  std::optional<double> seconds;
  if (const auto control = headers.value("Cache-Control")) {
    const std::size_t found = control->find("max-age=");
    if (found != std::string::npos) {
      const std::size_t start = found + 8;
      std::size_t end = start;
      while (end < control->size() && (*control)[end] >= '0' && (*control)[end] <= '9') ++end;
      double value = 0;
      // Without a digit after "max-age=" there is nothing to convert, and `seconds` stays unset.
      if (end > start &&
          std::from_chars(control->data() + start, control->data() + end, value).ec == std::errc())
        seconds = value;
    }
  }
  if (!seconds) {
    if (const auto expires = headers.value("Expires")) {
      if (const auto date = HttpDate::parse(*expires)) seconds = *date - now;
    }
  }
  const double d = seconds.value_or(EVERY);
  // NaN must be caught first: its comparisons are all false, so the max and min below would hand
  // it through.
  if (std::isnan(d)) return EVERY;
  // "max-age=600" is raised to 1800 and "max-age=86400" is cut to 10800; an "Expires" in the past
  // gives a negative number and also ends at 1800.
  return std::min(std::max(d, EVERY), CAP);
}

std::optional<std::string> Forecast::url(const std::optional<std::string>& query) const {
  std::string base;
  bool allowPlain = true;
  // The first source that is present decides, even when its text is unusable: a malformed variable
  // yields no address and does not fall through to the defaults.
  if (const char* given = std::getenv(ENDPOINT_VARIABLE)) {
    base = given;
  } else if (const auto stored = mDefaults.string(ENDPOINT_KEY)) {
    base = *stored;
  } else {
    base = mEndpoint;
    allowPlain = false;
  }
  if (!isWebAddress(base, allowPlain)) return std::nullopt;
  return query ? base + "?" + *query : base;
}

std::optional<Forecast::Answer> Forecast::last() const {
  const std::optional<std::string> text = bodyText(mDefaults.data(ANSWER_KEY));
  if (!text) return std::nullopt;
  std::optional<Answer> answer = json::parse<Answer>(*text);
  // Two absent places compare equal, so an answer fetched without a query stays valid as long as
  // there is still no query. Once a place is picked, it no longer matches.
  if (!answer || !answer->kind || answer->place != mQuery()) return std::nullopt;
  return answer;
}

void Forecast::setLast(const std::optional<Answer>& answer) {
  if (answer) {
    const std::string text = json::dump(toJson(*answer));
    mDefaults.set(ANSWER_KEY, defaults::Value(defaults::Data(text.begin(), text.end())));
  } else {
    mDefaults.remove(ANSWER_KEY);
  }
  mDefaults.synchronize();
}

void Forecast::start() {
  if (mRunning) return;
  mRunning = true;
  // The cached answer is applied before the cycle begins, so the display need not wait for the
  // network. `mRunning` is already set because `round` returns at once without it.
  apply(Steadiness::Steady);
  round();
}

void Forecast::stop() {
  mRunning = false;
  mTimer.cancel();
}

void Forecast::changed() {
  if (!mRunning) return;
  apply(Steadiness::Change);
  round();
}

void Forecast::apply(Steadiness steadiness) {
  const bool on = mRealWeather();
  std::optional<Answer> answer;
  if (on) answer = last();
  // The negated comparison drops an answer of exactly STALE seconds too, and one whose age is NaN.
  if (answer && !(mLoop.wallSeconds() - answer->at < STALE)) answer.reset();
  // A condition name that `fromName` does not know shows as clear, but the answer's temperature is
  // still used.
  const WeatherKind kind =
      answer ? Weather::fromName(*answer->kind).value_or(WeatherKind::clear) : WeatherKind::clear;
  take(answer, kind, steadiness);
  mLog.info("applied " + std::string(on ? Weather::name(kind) : "off → clear") +
            " temp=" + (mTemp ? oneDecimal(mTemp->c) : std::string("none")));
  mPublish();
}

void Forecast::take(const std::optional<Answer>& answer, WeatherKind kind, Steadiness steadiness) {
  const double t = mEngineTime();
  if (steadiness == Steadiness::Steady) {
    // With the same kind on both sides and a start far in the past, there is nothing left to
    // cross-fade.
    mPlan = WeatherPlan(kind, kind, LONG_AGO);
    mPlan.cap = true;
  } else if (kind != mPlan.now) {
    // The kind shown so far becomes the one to fade from, starting at engine time `t`. When the
    // kind is unchanged this branch is skipped, so a cross-fade under way is not restarted by a
    // new answer of the same kind.
    mPlan = WeatherPlan(kind, mPlan.now, t);
    mPlan.cap = true;
  }
  if (!answer || !answer->temp) {
    mTemp.reset();
    return;
  }
  const double celsius = *answer->temp;
  if (mTemp && mTemp->c == celsius && steadiness == Steadiness::Change) return;  // an easing runs on
  TempReading reading(celsius);
  if (steadiness == Steadiness::Change && mTemp) {
    // The new easing starts from the old reading's level at this moment, not from its target, so a
    // change in the middle of an easing does not jump.
    reading.from = mTemp->level(t);
    reading.at = t;
  }
  reading.dur = EASE_SECONDS;
  reading.fahrenheit = mFahrenheit;
  mTemp = reading;
}

void Forecast::round() {
  // `changed` can come here while a timer is pending; cancelling it first keeps a second cycle
  // from running beside this one.
  mTimer.cancel();
  if (!mRunning) return;
  if (!mRealWeather()) {
    mLog.info("off: no request");
    return;
  }
  const double now = mLoop.wallSeconds();
  // An answer too old to show is due at once, however long its freshness said; and no stored
  // freshness, however far ahead, keeps the client waiting longer than CAP.
  if (const auto answer = last(); answer && answer->fresh > now && now - answer->at < STALE) {
    // An answer stored 1000 seconds ago with a freshness of 1800 waits 800 more. One stored 4000
    // seconds ago with a freshness of 7200 is past STALE and is fetched again.
    wait(std::min(answer->fresh - now, CAP));
    return;
  }
  const std::optional<std::string> query = mQuery();
  const std::optional<std::string> address = url(query);
  if (!address) {
    failed("no usable weather address");
    return;
  }
  mLog.info("fetch " + *address);
  net::Request request{net::Method::Get, *address, {}, {}, mRequestSeconds, std::nullopt};
  std::weak_ptr<int> alive = mAlive;
  // The query is captured with the request so that the answer is filed under the place it was
  // asked for, even if the user picks another place meanwhile.
  mHttp.send(std::move(request), [this, alive, query](net::Completion completion) {
    if (alive.expired()) return;
    heard(completion, query);
  });
}

void Forecast::heard(const net::Completion& completion, const std::optional<std::string>& query) {
  if (!mRunning) return;
  const double now = mLoop.wallSeconds();
  if (!completion.answered()) {
    failed(completion.detail.empty() ? std::string(net::failureName(completion.failure)) : completion.detail);
    return;
  }
  const net::Response& response = *completion.response;
  if (response.status != 200) {
    failed("status " + std::to_string(response.status));
    return;
  }
  const std::optional<json::Value> body = json::parseValue(response.body);
  // Only the kind is indispensable: without a string there, the whole answer counts as a failure.
  // A missing or non-numeric "temp" merely leaves the temperature out.
  if (!body || !body->is_object() || !body->contains("kind") || !(*body)["kind"].is_string()) {
    failed("kind=null");
    return;
  }
  const double d = freshness(response.headers, now);
  Answer answer;
  answer.kind = (*body)["kind"].get<std::string>();
  if (body->contains("temp") && (*body)["temp"].is_number()) answer.temp = (*body)["temp"].get<double>();
  answer.at = now;
  answer.fresh = now + d;
  answer.place = query;
  // The city is kept only when the endpoint located the caller itself, because `ipCity` returns it
  // as the place of the internet address.
  if (!query && body->contains("place") && (*body)["place"].is_string())
    answer.city = (*body)["place"].get<std::string>();
  mLog.info("answer kind=" + *answer.kind + " temp=" + (answer.temp ? oneDecimal(*answer.temp) : "null") +
            " fresh=" + std::to_string(std::llround(d)) + "s");
  // Storing must come before applying, since `apply` takes its answer from the defaults and would
  // otherwise show the previous one.
  setLast(answer);
  apply(Steadiness::Change);
  wait(d);
}

void Forecast::failed(const std::string& reason) {
  mLog.info("failed " + reason + " → retry in " + std::to_string(std::llround(RETRY)) + "s");
  // A failure leaves the stored answer alone, so it stays on show through the retries until it
  // reaches STALE; the next `apply` then falls back to clear with no temperature.
  apply(Steadiness::Change);
  wait(RETRY);
}

void Forecast::wait(double seconds) {
  // The floor keeps an answer that is about to expire from causing a burst: 0.5 seconds left
  // becomes a wait of 5.
  mTimer = mLoop.once(std::max(seconds, LEAST_WAIT), mAlive, [this] { round(); });
}

void Forecast::ipCity(std::function<void(std::optional<std::string>)> done) {
  if (const auto answer = last(); answer && answer->city) {
    done(answer->city);
    return;
  }
  // Asking makes sense only without a query, as the endpoint would otherwise answer for the picked
  // place.
  const std::optional<std::string> address = mRealWeather() && !mQuery() ? url(std::nullopt) : std::nullopt;
  if (!address) {
    done(std::nullopt);
    return;
  }
  net::Request request{net::Method::Get, *address, {}, {}, mRequestSeconds, std::nullopt};
  std::weak_ptr<int> alive = mAlive;
  // The result goes to `done` alone: it is not stored and sets no timer, so the fetch cycle is
  // undisturbed.
  mHttp.send(std::move(request), [alive, done = std::move(done)](net::Completion completion) {
    if (alive.expired()) return;
    std::optional<std::string> place;
    if (completion.answered()) {
      const std::optional<json::Value> body = json::parseValue(completion.response->body);
      if (body && body->is_object() && body->contains("place") && (*body)["place"].is_string())
        place = (*body)["place"].get<std::string>();
    }
    done(place);
  });
}

}  // namespace marquo
