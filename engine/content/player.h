#pragma once
// Decides, frame by frame, which block of the content shows at an engine time, since when it
// shows (the cue that the sign's motion is timed from) and how strongly the night window
// dims the board. The same content, seed and engine times always give the same blocks and
// cues. The engine owns one player and makes a fresh one whenever the content or the seed
// changes and at every start; a player is used from that engine's thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/seeded_random.h"
#include "engine/content/sign_content.h"
#include "platform/cal/calendar.h"

namespace marquo {

class Player {
 public:
  // The shortest time a slot of a sequence of two or more lasts, in seconds. Slot times come
  // from the user's documents; zero, negative or tiny times would otherwise make the sequence
  // spin without end.
  static constexpr double MIN_SLOT_SECONDS = 0.1;

  struct Item {
    std::string block;  // the block id
    double sec = 0;
    std::int64_t passes = 0;

    bool operator==(const Item&) const = default;
  };

  struct Now {
    std::optional<Block> block;  // a copy of the library's block (arrival effect on its day)
    double cue = 0;              // engine seconds at which the slot on show began
    double dim = 1;              // night dimming factor; 1 means none

    bool operator==(const Now&) const = default;
  };

  // The same answer with the block left where it is in the content, which must outlive it and
  // stay unchanged: what a frame reads when it copies the block only when another one shows.
  struct Pick {
    const Block* block = nullptr;                 // the library's block; absent when nothing plays
    const WireEnum<EffectKey>* effect = nullptr;  // the arrival effect that replaces its own
    double cue = 0;
    double dim = 1;
  };

  // Seconds that one scroll pass of a block's text takes.
  using PassTime = std::function<double(const Block&)>;

  explicit Player(std::uint32_t seed);

  // The block, cue and dimming at wall moment `at` (ms since 1970) and engine time `t`
  // (seconds), in the engine's calendar; advances the player. Never fails.
  Now now(const SignContent& content, double at, double t, const cal::Calendar& calendar,
          const PassTime& passTime);
  // The same, written into `into`, whose block is assigned in place (keeping its storage).
  void now(const SignContent& content, double at, double t, const cal::Calendar& calendar,
           const PassTime& passTime, Now& into);
  Pick pick(const SignContent& content, double at, double t, const cal::Calendar& calendar,
            const PassTime& passTime);

  const std::vector<Item>& seq() const { return mSeq; }
  const std::string& seqKey() const { return mSeqKey; }
  std::size_t idx() const { return mIdx; }
  double cueAt() const { return mCueAt; }
  double slotEnd() const { return mSlotEnd; }
  bool shuffled() const { return mShuffled; }

  // The text naming a random sequence (its ids and seconds), made again only when they change.
  struct RandomKey {
    bool sample = false;
    std::vector<std::string> ids;
    double seconds = 0;
    std::string text;
  };

 private:
  void build(const std::string& kind, const std::optional<std::string>& id, const Library& library);
  void shuffleStart();
  void advance(double t, const Library& library, const PassTime& passTime);
  void newLap();
  double duration(const Item& item, const Library& library, const PassTime& passTime) const;

  std::vector<Item> mSeq;
  std::string mSeqKey;
  std::string mSeqKeyNext;  // the key of the frame being resolved, in a buffer kept between frames
  RandomKey mRandomKey;
  Play mPlay;  // the schedule's play of the moment
  std::size_t mIdx = 0;
  double mCueAt = 0;
  double mSlotEnd = std::numeric_limits<double>::infinity();
  SeededRandom mRand;
  bool mShuffled = false;
};

}  // namespace marquo
