#pragma once
// Mixes every voice of one output into its sample stream, with the output's one device clock.
//
// The main thread adds and drives voices; the output's thread calls `render`, which mixes the
// next frames and moves the clock on by as many. A voice starts at an exact device frame, so
// two voices started at device times half a second apart sound half a second apart to the
// sample; a looping voice goes from its last frame straight to its first. A sound of another
// rate than the device is read at its own speed with linear interpolation. The sum is clipped
// to full scale. Commands and `render` take one lock; `render` holds it for one block.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/audio/decode.h"
#include "platform/audio/player.h"

namespace marquo::audio {

class Mixer {
 public:
  using VoiceId = std::uint64_t;

  // `channels` of the device's stream (interleaved), `rate` its frames per second.
  Mixer(int rate, int channels);

  int rate() const { return mRate; }
  int channels() const { return mChannels; }
  // Any thread. Frames mixed so far, and the same in seconds: the device clock.
  std::uint64_t frames() const;
  double seconds() const;

  // Any thread. A silent voice of `sound` at position 0 and volume 1, until `start`.
  VoiceId add(std::shared_ptr<const Pcm> sound);
  void setRepeat(VoiceId voice, Repeat repeat);
  void setVolume(VoiceId voice, float volume, double fadeSeconds);
  void setPosition(VoiceId voice, double seconds);
  // The position in the sound, seconds; 0 for a voice that is gone.
  double position(VoiceId voice) const;
  // Starts the voice at the device time `deviceSeconds`, or with the next frame mixed when that
  // time is absent or already past.
  void start(VoiceId voice, std::optional<double> deviceSeconds);
  // Ends and forgets the voice.
  void remove(VoiceId voice);
  // True while the voice exists and has not played to its end.
  bool sounding(VoiceId voice) const;

  // The output's thread. Writes `frames` interleaved frames of the mix to `out`.
  void render(float* out, std::size_t frames);

 private:
  struct Voice {
    std::shared_ptr<const Pcm> sound;
    Repeat repeat = Repeat::Once;
    double position = 0;  // in the sound's frames
    double step = 1;      // sound frames per device frame
    float volume = 1;
    float target = 1;
    float slope = 0;                  // volume change per device frame while fading
    std::uint64_t fadeFrames = 0;     // frames of fade left
    std::optional<std::uint64_t> at;  // device frame it starts on; none while not started
    bool ended = false;
  };
  void mixVoice(Voice& voice, float* out, std::size_t frames);
  float sample(const Voice& voice, std::size_t frame, int channel) const;

  const int mRate;
  const int mChannels;
  mutable std::mutex mLock;
  std::uint64_t mClock = 0;
  VoiceId mNextId = 1;
  std::map<VoiceId, Voice> mVoices;
};

}  // namespace marquo::audio
