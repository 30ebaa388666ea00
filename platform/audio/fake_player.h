#pragma once
// A player for tests: it plays nothing and records what it was asked, so that tests can read
// where and when each voice would sound. Its files are named, not read: `FakePlayers` says
// which names exist and how long each is, and counts every player it made.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/player.h"

namespace marquo::audio {

// What one fake player was asked. Shared between the player and its maker, so that it can be
// read after the player is gone.
struct FakePlayerRecord {
  std::filesystem::path file;
  Repeat repeat = Repeat::Once;
  float volume = 1;
  std::optional<double> fade;  // the last fade asked, none when the volume was set at once
  double position = 0;         // set with setCurrentTime
  bool played = false;
  std::optional<double> playedAt;  // the device time of playAt; none for play
  bool stopped = false;
};

class FakePlayers {
 public:
  // The device clock every player reads.
  double deviceTime = 0;

  // A file whose stem is `name` exists and lasts `seconds`.
  void add(const std::string& name, double seconds) { mLengths[name] = seconds; }
  // Makes fake players; nothing for a file whose stem was not added.
  PlayerMaker maker();

  // Every player made, in order, and how many were made of one file stem.
  const std::vector<std::shared_ptr<FakePlayerRecord>>& made() const { return mMade; }
  std::size_t madeOf(const std::string& name) const;
  // How many players of a file stem were asked for, made or not.
  std::size_t askedOf(const std::string& name) const;
  // The newest player of a file stem, if any was made.
  std::shared_ptr<FakePlayerRecord> last(const std::string& name) const;

 private:
  std::map<std::string, double> mLengths;
  std::map<std::string, std::size_t> mAsked;
  std::vector<std::shared_ptr<FakePlayerRecord>> mMade;
};

}  // namespace marquo::audio
