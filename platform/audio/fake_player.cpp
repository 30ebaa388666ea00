/*
 * Stands in for real players in tests by writing each request into a record that the test can
 * read. The maker looks up a file's stem among the added names, keeps the record in its list and
 * gives the same record to the new player.
 */
#include "platform/audio/fake_player.h"

#include <algorithm>

namespace marquo::audio {
namespace {

class FakePlayer : public Player {
 public:
  FakePlayer(std::shared_ptr<FakePlayerRecord> record, double duration, const double* deviceTime)
      : mRecord(std::move(record)), mDuration(duration), mDeviceTime(deviceTime) {}

  double duration() const override { return mDuration; }
  void setRepeat(Repeat repeat) override { mRecord->repeat = repeat; }
  void setVolume(float volume, double fadeSeconds) override {
    mRecord->volume = volume;
    // A fade of zero or less clears any earlier one, so the record describes only the latest
    // volume change.
    mRecord->fade = fadeSeconds > 0 ? std::optional<double>(fadeSeconds) : std::nullopt;
  }
  double currentTime() const override { return mRecord->position; }
  void setCurrentTime(double seconds) override { mRecord->position = seconds; }
  double deviceCurrentTime() const override { return *mDeviceTime; }
  // Leaves `playedAt` alone, so a time set by an earlier `playAt` stays in the record.
  void play() override { mRecord->played = true; }
  void playAt(double deviceTime) override {
    mRecord->played = true;
    mRecord->playedAt = deviceTime;
  }
  void stop() override { mRecord->stopped = true; }

 private:
  std::shared_ptr<FakePlayerRecord> mRecord;
  double mDuration;
  const double* mDeviceTime;
};

}  // namespace

PlayerMaker FakePlayers::maker() {
  // The maker captures `this`, and its players point at `deviceTime`, so this object must outlive
  // them and stay at the same address.
  return [this](const std::filesystem::path& file) -> std::unique_ptr<Player> {
    // Counted before the lookup, so a name that was never added raises `askedOf` but not `madeOf`.
    ++mAsked[file.stem().string()];
    auto found = mLengths.find(file.stem().string());
    auto record = std::make_shared<FakePlayerRecord>();
    record->file = file;
    if (found == mLengths.end()) return nullptr;
    mMade.push_back(record);
    return std::make_unique<FakePlayer>(record, found->second, &deviceTime);
  };
}

std::size_t FakePlayers::madeOf(const std::string& name) const {
  return static_cast<std::size_t>(std::count_if(
      mMade.begin(), mMade.end(), [&](const auto& record) { return record->file.stem().string() == name; }));
}

std::size_t FakePlayers::askedOf(const std::string& name) const {
  auto found = mAsked.find(name);
  return found == mAsked.end() ? 0 : found->second;
}

std::shared_ptr<FakePlayerRecord> FakePlayers::last(const std::string& name) const {
  // Records are appended as players are made, so searching from the back finds the newest first.
  for (auto it = mMade.rbegin(); it != mMade.rend(); ++it) {
    if ((*it)->file.stem().string() == name) return *it;
  }
  return nullptr;
}

}  // namespace marquo::audio
