#pragma once
// One sound file played as one voice: the shape the saver's sound player drives, whatever
// plays it underneath (the mixer on the audio device, or a recording fake in tests).
//
// Made, driven and destroyed on the main thread only; the sound itself plays on the output's
// own thread. Times are seconds: `currentTime` is the position in the file, `deviceCurrentTime`
// the output device's clock, which runs on while anything plays and is shared by every player
// of one output, so that voices started at device times keep their distances to the sample.
// Destroying a player stops it.
#include <filesystem>
#include <functional>
#include <memory>

namespace marquo::audio {

enum class Repeat { Once, Forever };

class Player {
 public:
  virtual ~Player() = default;

  // The sound's length, encoder padding excluded.
  virtual double duration() const = 0;
  // Once by default; Forever loops from the end straight back to the start.
  virtual void setRepeat(Repeat repeat) = 0;
  // The linear volume (1 is the file as it is). A fade of 0 or less sets it at once; a longer
  // one moves it linearly from where it is now, reaching `volume` after `fadeSeconds`.
  virtual void setVolume(float volume, double fadeSeconds) = 0;
  // The position in the file; setting it before playing says where the sound begins.
  virtual double currentTime() const = 0;
  virtual void setCurrentTime(double seconds) = 0;
  virtual double deviceCurrentTime() const = 0;
  // Plays from the current position now, or from the device moment `deviceTime`.
  virtual void play() = 0;
  virtual void playAt(double deviceTime) = 0;
  // Silences the voice for good.
  virtual void stop() = 0;
};

// Makes a player for a sound file; nothing when the file cannot be played (the maker logs why).
using PlayerMaker = std::function<std::unique_ptr<Player>(const std::filesystem::path& file)>;

}  // namespace marquo::audio
