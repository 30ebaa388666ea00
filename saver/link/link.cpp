/*
 * Holds the link's stored state, its publishing and its start and stop. `load` fills `mSaved` and
 * `mLook` from the defaults and the vault, and `persist` writes the state back. `publish` builds
 * content and options from these and the weather and passes on what differs. `start` loads and
 * publishes before it asks the service for anything, then sets the two ticks; `minute` chooses
 * between polling and relying on the hub.
 */
#include "saver/link/link.h"

#include <cinttypes>
#include <cstdio>

#include <unistd.h>

#include "saver/link/internet_date.h"
#include "saver/link/link_content.h"

namespace marquo {
namespace {

constexpr double MINUTE_SECONDS = 60;
constexpr double WATCH_SECONDS = 1;

std::string text(const defaults::Data& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

defaults::Data bytesOf(const std::string& text) {
  return defaults::Data(text.begin(), text.end());
}

}  // namespace

const std::string& Link::module() {
  static const std::string name = "studio.pellwick.marquo.saver";
  return name;
}

const std::string& Link::changed() {
  static const std::string name = "MarquoSaverChanged";
  return name;
}

const Bundle& Link::bundle() {
  static const Bundle own = Bundle::containing(reinterpret_cast<const void*>(&Link::bundle));
  return own;
}

defaults::Store& Link::defaults() {
  static defaults::Store store{std::string_view(module())};
  return store;
}

Link::Link(Parts parts, BackOff::Random random)
    : mLoop(parts.loop),
      mDefaults(parts.defaults),
      mVault(parts.vault),
      mHttp(parts.http),
      mEngine(parts.engine),
      mHub(parts.hub),
      mWeather(parts.weather),
      mCentre(parts.centre),
      mConfig(std::move(parts.config)),
      mLang(std::move(parts.lang)),
      mLog(module(), "link"),
      mBackOff(HUB_BACK_OFF, std::move(random)) {
  // Runs once all members are set. It can write as well as read: a state that still holds the
  // token is persisted again at once.
  load();
}

Link::~Link() = default;

double Link::nowMs() const {
  return mLoop.wallSeconds() * 1000;
}

std::optional<double> Link::date(const json::Value& value) {
  if (!value.is_string()) return std::nullopt;
  return InternetDate::seconds(value.get<std::string>());
}

void Link::load() {
  mDefaults.synchronize();
  // Taken before `mSaved` is replaced below, because the vault's read is handed the token held so
  // far.
  const std::optional<std::string> heldToken = mSaved.token;
  const std::optional<defaults::Data> state = mDefaults.data("state");
  std::optional<Saved> read = state ? Saved::fromStored(text(*state)) : std::nullopt;
  mUnmovedToken.reset();
  if (!read) {
    mSaved = Saved();
  } else if (read->token) {
    // An older state kept the token among the defaults: move it to the credential store, and
    // rewrite the state without it once the store has it.
    mSaved = std::move(*read);
    // Set before `persist`, which compares it with the current token to decide whether the token
    // may stay in the stored state.
    mUnmovedToken = mSaved.token;
    persist();
  } else {
    mSaved = std::move(*read);
    mSaved.token = mVault.read(heldToken);
  }
  const std::optional<defaults::Data> look = mDefaults.data("look");
  const std::optional<SaverLook> decoded = look ? json::parse<SaverLook>(text(*look)) : std::nullopt;
  // A missing or unreadable look gives the default look.
  mLook = decoded.value_or(SaverLook());
}

void Link::persist() {
  const bool kept = mVault.keep(mSaved.token);
  // If the vault refuses the token "a" found in the state, "a" is written back there; once the
  // token is "b" or gone, the old one is dropped even if the vault fails again.
  if (kept || mSaved.token != mUnmovedToken) mUnmovedToken.reset();
  // A token the store has not taken stays where it was found, so that it is not lost; a new
  // token never goes among the defaults.
  const std::string bytes = mUnmovedToken ? mSaved.storedWithToken(*mUnmovedToken) : mSaved.stored();
  mDefaults.set("state", defaults::Value(bytesOf(bytes)));
  mDefaults.synchronize();
}

std::pair<SignContent, SignOptions> Link::content() const {
  return LinkContent::build({mLook, mSaved, mWeather.plan(), mWeather.temp(), mEngine.options(), mLang()});
}

void Link::publish() {
  // Both are built before either is handed over, since `content` reads the engine's present
  // options.
  auto [content, options] = this->content();
  if (!(mEngine.options() == options)) mEngine.setOptions(std::move(options));
  if (!(mEngine.content() == content)) mEngine.setContent(std::move(content));
  mCentre.post(changed());
}

void Link::setLook(SaverLook look) {
  // Compared before the old look is overwritten; the weather client hears of it only after the new
  // look is stored and published.
  const bool weatherSwitched = look.realWeather != mLook.realWeather;
  mLook = std::move(look);
  mDefaults.set("look", defaults::Value(bytesOf(json::encode(mLook))));
  mDefaults.synchronize();
  publish();
  if (weatherSwitched) mWeather.changed();
}

void Link::minute() {
  // With the hub connected, the tick refreshes only an unlinked device whose pairing code is near
  // its end: with `codeUntil` 1000, from just after 970. Without it, every tick polls.
  if (mHub.connected()) {
    mBackOff.reset();
    if (!mSaved.linked && mLoop.wallSeconds() > mSaved.codeUntil - 30) refresh();
  } else {
    refresh();
  }
  publish();
}

void Link::start() {
  if (mRunning) return;
  // Set before the calls below, so that a `start` reached from one of them returns at once.
  mRunning = true;
  load();
  mReported.reset();
  mLog.info("start pid=" + std::to_string(getpid()));
  // Shows the stored look and state without waiting for the service.
  publish();
  mWeather.start();
  refresh();
  checkVersion();
  // Both callbacks hold a bare `this`, so the timers also get the weak guard, which expires with
  // the link.
  mTick = mLoop.repeating(MINUTE_SECONDS, guard(), [this] { minute(); });
  mWatch = mLoop.repeating(WATCH_SECONDS, guard(), [this] { reportShowing(); });
}

void Link::stop() {
  if (!mRunning) return;
  mRunning = false;
  mWeather.stop();
  mTick.cancel();
  mWatch.cancel();
  // A reconnection left pending could open the hub again after the stop.
  mRetry.cancel();
  // Asked before `close`, after which the hub no longer counts as connected.
  if (mHub.connected() || mSaved.token) mLog.info("hub close");
  mHub.close();
  char gpu[32];
  std::snprintf(gpu, sizeof gpu, "%.2f", mEngine.lastGPU());
  mLog.info("stop pid=" + std::to_string(getpid()) + " showing=" + mEngine.showing().value_or("-") +
            " gpu=" + gpu + "ms");
}

}  // namespace marquo
