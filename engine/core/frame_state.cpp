// The frame's resolved state: the block on show, the wall time, the placement cycle, the even
// dot pitch, the look and the cue key.
#include <algorithm>
#include <cmath>

#include "engine/core/sign_engine.h"
#include "engine/text/laid_constants.h"
#include "platform/json/number_text.h"

namespace marquo {

namespace {

// Smooth step of a fraction 0…1.
double smooth(double x) {
  return x * x * (3 - 2 * x);
}

// A dot spacing in pixels made an even whole number, at least 8 (halves round away from zero).
double evenSpacing(double pixels) {
  return std::max(8.0, 2 * std::round(pixels / 2));
}

// The dot spacing in pixels of a pitch in points: dots stand 1.075 pitches apart.
constexpr double SPACING = 1.075;

// Writes the cue key into `key`, whose storage is kept between frames.
void cueKeyOf(std::string& key, const std::optional<Block>& block, const SignOptions& options) {
  key.clear();
  if (block) key += block->id;
  key += '|';
  key += std::to_string(options.dots);
  key += '|';
  appendNumber(key, options.deskRows.value_or(0));
  key += '|';
  key += options.mirror ? "true" : "false";
}

// The even pitch in points: a dot spacing of an even number of pixels, at least 8; none unless
// the options ask for even steps.
std::optional<double> evenPitch(const SignOptions& options, double W, double H, double scale) {
  if (!options.evenSteps) return std::nullopt;
  const double rows = K::dotRows(options.dots);
  const double len = std::min(std::max(W, H) / 2.16, std::min(W, H));
  const double p = len / rows / 0.866 / SPACING;
  return evenSpacing(p * SPACING * scale) / SPACING / scale;
}

// The look under the options, for a W × H view at `scale` with the sign at `at`, all but its
// block. `battery` is the reading to show: a reading taken while the battery option was on is
// not shown once it is off.
void writeLook(Look& l, const SignOptions& options, const std::optional<BatteryReading>& battery, double W,
               double H, double scale, const SignPlace& at, std::optional<double> even) {
  double factor = 1;
  // A row count that is not a positive number gives no spacing: the usual pitch applies.
  if (options.deskRows && *options.deskRows > 0 && std::isfinite(*options.deskRows)) {
    const double a = H / *options.deskRows / SPACING;
    l.pitch = evenSpacing(a * SPACING * scale) / SPACING / scale;
    factor = *l.pitch / a;
  } else {
    l.pitch = even;
  }
  l.dots = options.dots;
  l.mirror = options.mirror;
  l.W = W;
  l.H = H;
  l.scale = scale;
  l.lang = options.lang;
  l.h24 = options.h24;
  l.battery = battery;
  l.clockScale = options.clockScale * (at.now == 0 ? 1 : SignEngine::CORNER);
  l.fxScale = options.fxScale * factor;
  l.planeScale = options.planeScale;
  l.weather = options.weather;
  l.temp = options.temp;
  l.place = at.now;
  l.motionSpeed = options.motionSpeed;
}

}  // namespace

std::optional<BatteryReading> SignEngine::readBattery() {
  return ::marquo::readBattery();
}

const cal::Calendar& SignEngine::calendar() {
  if (!mCalendar || mCalendar->zone() != mOptions.timeZone) mCalendar.emplace(mOptions.timeZone);
  return *mCalendar;
}

SignEngine::Place SignEngine::place(double t) const {
  if (mOptions.placePin) return {*mOptions.placePin, *mOptions.placePin, 1, 1};
  if (!mOptions.places || !(t >= 0)) return {};
  const double c = std::floor(t / PLACE_EVERY);
  const double d = std::round(t / PLACE_EVERY);
  const double b = t - PLACE_EVERY * d;
  const auto at = [](double cycle) { return static_cast<std::int64_t>(std::fmod(cycle, 3.0)); };
  if (d >= 1 && std::abs(b) < PLACE_FADE)
    return {at(c), at(d + 2), smooth(std::abs(b) / PLACE_FADE), smooth((b + PLACE_FADE) / (2 * PLACE_FADE))};
  return {at(c), at(c), 1, 1};
}

FrameState SignEngine::state(double t, double W, double H, double scale) {
  return resolve(t, W, H, scale);
}

const FrameState* SignEngine::remembered(double t, double W, double H, double scale) const {
  if (!(mLastState && mLastState->t == t && mLastState->st.look)) return nullptr;
  const Look& look = *mLastState->st.look;
  return look.W == W && look.H == H && look.scale == scale ? &mLastState->st : nullptr;
}

void SignEngine::readBatteryAt(double t) {
  if (mOptions.battery && (mBatteryAt < 0 || mBatteryAt > t || t - mBatteryAt >= BATTERY_EVERY)) {
    mBattery = readBattery();
    mBatteryAt = t;
  }
}

void SignEngine::noteShowing(const std::optional<Block>& block) {
  if (block) {
    mShowing = block->id;
    mShowingEffect = block->effect.value();
  } else {
    mShowing.reset();
    mShowingEffect.reset();
  }
}

void SignEngine::blockInto(FrameState& st, const Player::Pick& shown) {
  const StateBlock which{shown.block, shown.effect, mContentRevision};
  if (st.block && st.look && which == mStateBlock) return;
  if (!st.look) st.look.emplace();
  Block& block = st.look->block;
  block = *shown.block;
  if (shown.effect) block.effect = *shown.effect;
  st.block = block;
  mStateBlock = which;
}

void SignEngine::cueAt(double t, const std::optional<Block>& block) {
  // The same inputs write the same key; a cleared key is the one that starts the cue again.
  CueInputs& in = mCueInputs;
  const bool same = !mCueKey.empty() && in.block == block.has_value() && (!block || in.id == block->id) &&
                    in.dots == mOptions.dots && in.deskRows == mOptions.deskRows &&
                    in.mirror == mOptions.mirror;
  if (same) return;
  in.block = block.has_value();
  if (block) in.id = block->id;
  in.dots = mOptions.dots;
  in.deskRows = mOptions.deskRows;
  in.mirror = mOptions.mirror;
  cueKeyOf(mCueKeyNext, block, mOptions);
  if (mCueKeyNext != mCueKey) {
    std::swap(mCueKey, mCueKeyNext);
    mSince = t;
  }
}

FrameState& SignEngine::stateToWrite(double t) {
  // The state is written over the remembered one, whose strings and lists keep their storage.
  if (!mLastState) {
    mLastState.emplace();
    mStateBlock = {};
    mStateFigure.reset();
  }
  mLastState->t = t;
  return mLastState->st;
}

void SignEngine::figureInto(FrameState& st) {
  if (mStateFigure == mFigureRevision) return;
  st.figure = mFigure;
  mStateFigure = mFigureRevision;
}

const FrameState& SignEngine::resolve(double t, double W, double H, double scale) {
  // 1. The same moment and size give the remembered state.
  if (const FrameState* same = remembered(t, W, H, scale)) return *same;
  FrameState& st = stateToWrite(t);

  // 2. Wall time, milliseconds since 1970.
  const double now = mOptions.fixedNow ? *mOptions.fixedNow + t * 1000 : mWallClock();

  // 3. The calendar of the options' zone.
  const cal::Calendar& cal = calendar();

  // 4. The battery, at most once a minute of engine time (and afresh after a restart).
  readBatteryAt(t);

  // 5. The player's block, cue and dimming.
  mPassSize = {W, H};
  const Player::Pick shown = mPlayer.pick(mContent, now, t, cal, mPassTime);

  // 6. Where the sign stands.
  const Place at = place(t);

  // 7. The even pitch: a dot spacing of an even number of pixels, at least 8.
  const std::optional<double> even = evenPitch(mOptions, W, H, scale);

  // 8. The block shown, copied into the state only when another one shows, and the look.
  if (shown.block) {
    blockInto(st, shown);
    writeLook(*st.look, mOptions, mOptions.battery ? mBattery : std::nullopt, W, H, scale, at, even);
  } else {
    st.look.reset();
    st.block.reset();
  }

  // 9. What shows.
  noteShowing(st.block);

  // 10. The cue key: when it changes, the sign's cue starts again.
  cueAt(t, st.block);

  // 11. The state (the calendar is copied only when its zone changed, the figure only when
  // another one was set).
  st.t = t;
  st.cue = shown.cue;
  st.since = mSince;
  st.now = now;
  st.night = shown.dim;
  if (!(st.cal == cal)) st.cal = cal;
  st.textDrift = mOptions.textDrift;
  st.place = at;
  figureInto(st);
  st.even = even;
  st.unlit = mOptions.unlit;
  return st;
}

}  // namespace marquo
