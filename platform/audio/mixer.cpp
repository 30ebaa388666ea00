/*
 * Adds voices into one interleaved block at a time and counts the frames mixed, which is the clock
 * that starts are measured against. A command changes only a voice's stored state; the next render
 * picks it up, has mixVoice add the voice frame by frame, clips the sum and then advances the
 * clock. Voices are looked up by id under one lock, and an id that is not found is ignored, or
 * reads as 0 or false.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace marquo::audio {

// Both are held to at least 1, so the divisions by mRate are always defined.
Mixer::Mixer(int rate, int channels) : mRate(std::max(rate, 1)), mChannels(std::max(channels, 1)) {}

std::uint64_t Mixer::frames() const {
  std::lock_guard lock(mLock);
  return mClock;
}

double Mixer::seconds() const {
  // frames() takes the lock itself, and std::mutex is not recursive, so this must not hold mLock.
  return static_cast<double>(frames()) / mRate;
}

Mixer::VoiceId Mixer::add(std::shared_ptr<const Pcm> sound) {
  std::lock_guard lock(mLock);
  Voice voice;
  // A 44100 Hz sound on a 48000 Hz device steps 0.91875 sound frames per device frame.
  if (sound && sound->rate > 0) voice.step = static_cast<double>(sound->rate) / mRate;
  voice.sound = std::move(sound);
  VoiceId id = mNextId++;
  mVoices.emplace(id, std::move(voice));
  return id;
}

void Mixer::setRepeat(VoiceId voice, Repeat repeat) {
  std::lock_guard lock(mLock);
  if (auto found = mVoices.find(voice); found != mVoices.end()) found->second.repeat = repeat;
}

void Mixer::setVolume(VoiceId voice, float volume, double fadeSeconds) {
  std::lock_guard lock(mLock);
  auto found = mVoices.find(voice);
  if (found == mVoices.end()) return;
  Voice& v = found->second;
  v.target = volume;
  const double frames = std::round(fadeSeconds * mRate);
  // Less than one frame, negatives included, sets the volume at once and keeps the division below
  // away from zero. At 48000 Hz, half a second from 1 to 0 is 24000 frames with a slope of
  // -1/24000.
  if (frames < 1) {
    v.volume = volume;
    v.fadeFrames = 0;
    return;
  }
  v.fadeFrames = static_cast<std::uint64_t>(frames);
  v.slope = static_cast<float>(static_cast<double>(volume - v.volume) / frames);
}

void Mixer::setPosition(VoiceId voice, double seconds) {
  std::lock_guard lock(mLock);
  auto found = mVoices.find(voice);
  if (found == mVoices.end() || !found->second.sound) return;
  // The end is not checked here: a position past it wraps or ends the voice when it is next mixed.
  found->second.position = std::max(0.0, seconds) * found->second.sound->rate;
}

double Mixer::position(VoiceId voice) const {
  std::lock_guard lock(mLock);
  auto found = mVoices.find(voice);
  if (found == mVoices.end() || !found->second.sound || found->second.sound->rate <= 0) return 0;
  return found->second.position / found->second.sound->rate;
}

void Mixer::start(VoiceId voice, std::optional<double> deviceSeconds) {
  std::lock_guard lock(mLock);
  auto found = mVoices.find(voice);
  if (found == mVoices.end()) return;
  std::uint64_t at = mClock;
  if (deviceSeconds && *deviceSeconds * mRate > static_cast<double>(mClock)) {
    at = static_cast<std::uint64_t>(std::llround(*deviceSeconds * mRate));
  }
  found->second.at = at;
}

void Mixer::remove(VoiceId voice) {
  std::lock_guard lock(mLock);
  mVoices.erase(voice);
}

bool Mixer::sounding(VoiceId voice) const {
  std::lock_guard lock(mLock);
  auto found = mVoices.find(voice);
  // A voice that was added but not yet started also counts as sounding.
  return found != mVoices.end() && !found->second.ended;
}

void Mixer::render(float* out, std::size_t frames) {
  std::lock_guard lock(mLock);
  std::fill(out, out + frames * static_cast<std::size_t>(mChannels), 0.f);
  for (auto& [id, voice] : mVoices) mixVoice(voice, out, frames);
  // Clips only after every voice is in, since voices may cancel each other out.
  for (std::size_t i = 0; i < frames * static_cast<std::size_t>(mChannels); ++i)
    out[i] = std::clamp(out[i], -1.f, 1.f);
  // Moves last, because mixVoice measures starts from the first frame of this block.
  mClock += frames;
}

float Mixer::sample(const Voice& voice, std::size_t frame, int channel) const {
  const Pcm& sound = *voice.sound;
  const auto width = static_cast<std::size_t>(sound.channels);
  // Channels match by number: a mono sound goes to every device channel, a wider one loses its
  // extra channels, and a narrower one leaves the rest silent.
  if (channel < sound.channels) return sound.samples[frame * width + static_cast<std::size_t>(channel)];
  return sound.channels == 1 ? sound.samples[frame * width] : 0.f;
}

// Fades move with the device clock whether or not the voice is heard yet, so a fade asked of a
// voice that starts later still ends when it was asked to.
void Mixer::mixVoice(Voice& voice, float* out, std::size_t frames) {
  const bool playable = voice.sound && voice.sound->channels > 0 && voice.sound->frames() > 0;
  if (!playable) voice.ended = true;
  const double length = playable ? static_cast<double>(voice.sound->frames()) : 0;
  // With the clock at 48000 and a start at 48100, the voice enters at frame 100 of the block. A
  // voice not started gets `frames`, which the loop never reaches.
  const std::uint64_t first = voice.at ? (*voice.at > mClock ? *voice.at - mClock : 0) : frames;
  for (std::size_t i = 0; i < frames; ++i) {
    if (!voice.ended && i >= first) {
      if (voice.position >= length) {
        if (voice.repeat == Repeat::Forever) {
          // The remainder keeps the fraction, so position 100.5 in a sound of 100 frames goes on
          // at 0.5 and the loop does not drift.
          voice.position = std::fmod(voice.position, length);
        } else {
          voice.ended = true;
        }
      }
    }
    if (!voice.ended && i >= first) {
      const auto index = static_cast<std::size_t>(voice.position);
      const double fraction = voice.position - static_cast<double>(index);
      std::size_t next = index + 1;
      bool nextHeard = true;
      // The last frame blends towards frame 0 when looping, otherwise towards silence.
      if (static_cast<double>(next) >= length) {
        next = 0;
        nextHeard = voice.repeat == Repeat::Forever;
      }
      for (int c = 0; c < mChannels; ++c) {
        float value = sample(voice, index, c);
        if (fraction > 0) {
          const float after = nextHeard ? sample(voice, next, c) : 0.f;
          value += static_cast<float>(fraction) * (after - value);
        }
        out[i * static_cast<std::size_t>(mChannels) + static_cast<std::size_t>(c)] += voice.volume * value;
      }
      voice.position += voice.step;
    }
    if (voice.fadeFrames > 0) {
      voice.volume += voice.slope;
      // Lands exactly on the target, whatever rounding the repeated additions gathered.
      if (--voice.fadeFrames == 0) voice.volume = voice.target;
    }
  }
}

}  // namespace marquo::audio
