#pragma once
// A player whose voice sounds in an output's mixer: the file is decoded whole when the player
// is made, so that loops and starts fall on exact frames. Main thread, as `Player` says.
#include <filesystem>
#include <memory>

#include "platform/audio/output.h"
#include "platform/audio/player.h"

namespace marquo::audio {

class MixerPlayer : public Player {
 public:
  // A silent voice of `file` on `output`; nothing, with the decoder's log line, when the file
  // cannot be read or holds no sound.
  static std::unique_ptr<MixerPlayer> open(const std::filesystem::path& file, std::shared_ptr<Output> output);
  ~MixerPlayer() override;
  MixerPlayer(const MixerPlayer&) = delete;
  MixerPlayer& operator=(const MixerPlayer&) = delete;

  double duration() const override { return mDuration; }
  void setRepeat(Repeat repeat) override;
  void setVolume(float volume, double fadeSeconds) override;
  double currentTime() const override;
  void setCurrentTime(double seconds) override;
  double deviceCurrentTime() const override;
  void play() override;
  void playAt(double deviceTime) override;
  void stop() override;

 private:
  MixerPlayer(std::shared_ptr<Output> output, Mixer::VoiceId voice, double duration)
      : mOutput(std::move(output)), mVoice(voice), mDuration(duration) {}

  std::shared_ptr<Output> mOutput;
  Mixer::VoiceId mVoice;
  double mDuration;
};

// Makes mixer players on the process's shared output.
PlayerMaker sharedOutputPlayers();

}  // namespace marquo::audio
