/*
 * Keeps a set of audio players in step with the voices a scheduler asks for. `start` sets up a
 * timer and a change observation that both run `tick`, which reads the look and the scene, makes
 * or drops the scheduler, and then stops, fades or begins players by voice id. `release` clears
 * scheduler and players together, while the remembered lengths stay for the next scheduler.
 */
#include "saver/sound/saver_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>

#include "platform/log/log.h"
#include "saver/link/link.h"

namespace marquo {
namespace {

constexpr double TICK = 1.0;  // seconds between ticks
constexpr double FADE = 1.0;  // fade of a voice that goes on, seconds

std::string entering(const SkyVoice& voice, double t) {
  char text[512];
  // A line longer than the buffer is cut to 511 characters.
  std::snprintf(text, sizeof text, "in %d %s at %.2f (now %.2f) gain %.3f", voice.id, voice.file.c_str(),
                voice.start, t, voice.gain);
  return text;
}

}  // namespace

std::uint32_t SaverSound::randomSeed() {
  std::random_device device;
  return std::uniform_int_distribution<std::uint32_t>(0, 999)(device);
}

// `step` and `seed` may be left empty, so `tick` calls them unchecked; `look`, `scene` and
// `players` get no default and must be set.
SaverSound::SaverSound(Parts parts) : mParts(std::move(parts)) {
  if (!mParts.step) mParts.step = [](SkyMix& mix, const SkyMixInput& input) { return mix.step(input); };
  if (!mParts.seed) mParts.seed = &SaverSound::randomSeed;
}

SaverSound::~SaverSound() {
  stop();
}

void SaverSound::start(Preview preview) {
  if (preview == Preview::Yes) return;
  if (!mParts.engineRuns || !mParts.engineRuns()) return;
  if (mTimer.active()) return;
  mTimer = mParts.loop.repeating(TICK, [this] { tick(); });
  mHeard = mParts.centre.observe(Link::changed(), [this] { tick(); });
  tick();
}

void SaverSound::stop() {
  // Timer and observation end before the release; a tick after it could make a new scheduler and
  // new players.
  mTimer.cancel();
  mHeard.remove();
  release();
}

void SaverSound::release() {
  for (auto& [id, player] : mPlayers) player->stop();
  if (mMix) say("stop");
  mPlayers.clear();
  mMix.reset();
}

void SaverSound::tick() {
  const SaverLook look = mParts.look();
  const Scene scene = mParts.scene();
  const bool wanted = (look.music || look.weatherSound) && scene.running && scene.effect.has_value();
  if (!wanted) {
    // Only the sound is dropped here. The timer runs on, so a later tick can begin again once
    // sound is wanted.
    if (mMix) release();
    return;
  }
  if (!mMix) {
    // The scheduler's length lookup calls back into this object, so it must not outlive it; the
    // destructor's `stop` drops it first.
    mMix.emplace(
        mParts.seed(), [this](std::string_view name) { return length(name); }, scene.resources);
    mMix->log = [](std::string_view message) { say(message); };
    say("play");
  }
  SkyMixInput input(scene.t, scene.now, scene.zone, scene.weather);
  input.effect = scene.effect;
  input.music = look.music;
  input.ambience = look.weatherSound;
  input.volume = look.volume;
  const std::vector<SkyVoice> voices = mParts.step(*mMix, input);

  std::set<int> asked;
  for (const SkyVoice& voice : voices) asked.insert(voice.id);
  for (auto entry = mPlayers.begin(); entry != mPlayers.end();) {
    if (asked.count(entry->first)) {
      ++entry;
      continue;
    }
    entry->second->stop();
    say("out " + std::to_string(entry->first));
    // `erase` returns the next entry, which keeps the walk valid after a removal.
    entry = mPlayers.erase(entry);
  }
  // A voice that `begin` gave up on holds no player, so it is tried again on each tick that still
  // asks for it; a missing file is logged each time. For a held voice only the gain is applied,
  // not a changed start or offset.
  for (const SkyVoice& voice : voices) {
    if (auto held = mPlayers.find(voice.id); held != mPlayers.end()) {
      held->second->setVolume(static_cast<float>(voice.gain), FADE);
    } else {
      begin(voice, scene.t);
    }
  }
}

// A new voice joins where the scheduler says it is by now. A loop is wrapped by its file's
// real length, however short, so it is never asked to play past its end; a sound played once
// that is already over is skipped and asked again on the next tick.
void SaverSound::begin(const SkyVoice& voice, double t) {
  const auto file = mParts.sounds.find(voice.file, "m4a");
  std::unique_ptr<audio::Player> player = file ? mParts.players(*file) : nullptr;
  if (!player) {
    say("missing " + voice.file);
    return;
  }
  player->setRepeat(voice.loop ? audio::Repeat::Forever : audio::Repeat::Once);
  player->setVolume(static_cast<float>(voice.gain), 0);
  // A loop with offset 5 and start 100, joined at 130, stands at 35; in a 20-second file it wraps
  // to 15. A start still ahead counts as no time elapsed.
  double position = voice.offset + std::max(0.0, t - voice.start);
  const double duration = player->duration();
  if (voice.loop) {
    // `fmod` by zero gives NaN, so a loop of no known length is not wrapped.
    if (duration > 0) position = std::fmod(position, duration);
  } else if (position >= duration) {
    return;
  }
  player->setCurrentTime(position);
  if (voice.start > t) {
    // The start is in engine seconds, so only the difference carries over: a voice due at 100.4
    // when `t` is 100 plays 0.4 seconds from the device's now.
    player->playAt(player->deviceCurrentTime() + (voice.start - t));
  } else {
    player->play();
  }
  mPlayers.emplace(voice.id, std::move(player));
  say(entering(voice, t));
}

double SaverSound::length(std::string_view name) {
  if (auto known = mLengths.find(name); known != mLengths.end()) return known->second;
  double seconds = 0;
  if (const auto file = mParts.sounds.find(name, "m4a")) {
    if (auto player = mParts.players(*file)) seconds = player->duration();
  }
  // A failed lookup is stored as 0 too, so a file that turns up later is not noticed by this
  // object.
  mLengths.emplace(std::string(name), seconds);
  return seconds;
}

void SaverSound::say(std::string_view message) {
  log::systemLog("Marquo sound: " + std::string(message));
}

}  // namespace marquo
