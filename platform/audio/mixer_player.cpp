/*
 * Ties a player to one voice in an output's mixer: open decodes the file, adds the voice and keeps
 * its id, and the playback calls pass that id on. The player shares ownership of the output, so
 * the mixer outlives the voice.
 */
#include "platform/audio/mixer_player.h"

#include <string>

#include "platform/log/log.h"

namespace marquo::audio {

std::unique_ptr<MixerPlayer> MixerPlayer::open(const std::filesystem::path& file,
                                               std::shared_ptr<Output> output) {
  if (!output) return nullptr;
  auto pcm = decodeFile(file);
  if (!pcm) return nullptr;
  if (pcm->frames() == 0) {
    log::systemLog("Marquo sound: " + file.string() + " holds no sound", log::Level::Error);
    return nullptr;
  }
  // Read before the samples are moved into the shared Pcm below.
  const double seconds = pcm->seconds();
  const Mixer::VoiceId voice = output->mixer().add(std::make_shared<const Pcm>(std::move(*pcm)));
  return std::unique_ptr<MixerPlayer>(new MixerPlayer(std::move(output), voice, seconds));
}

MixerPlayer::~MixerPlayer() {
  mOutput->mixer().remove(mVoice);
}

void MixerPlayer::setRepeat(Repeat repeat) {
  mOutput->mixer().setRepeat(mVoice, repeat);
}

void MixerPlayer::setVolume(float volume, double fadeSeconds) {
  mOutput->mixer().setVolume(mVoice, volume, fadeSeconds);
}

double MixerPlayer::currentTime() const {
  return mOutput->mixer().position(mVoice);
}

void MixerPlayer::setCurrentTime(double seconds) {
  mOutput->mixer().setPosition(mVoice, seconds);
}

double MixerPlayer::deviceCurrentTime() const {
  return mOutput->mixer().seconds();
}

void MixerPlayer::play() {
  mOutput->mixer().start(mVoice, std::nullopt);
}

void MixerPlayer::playAt(double deviceTime) {
  mOutput->mixer().start(mVoice, deviceTime);
}

void MixerPlayer::stop() {
  // The mixer forgets the id, so later calls find no voice: play does nothing, currentTime reads
  // 0, and the destructor's own removal erases nothing.
  mOutput->mixer().remove(mVoice);
}

PlayerMaker sharedOutputPlayers() {
  return [](const std::filesystem::path& file) -> std::unique_ptr<Player> {
    // The shared output is asked for when a player is made, not when the maker is.
    return MixerPlayer::open(file, Output::shared());
  };
}

}  // namespace marquo::audio
