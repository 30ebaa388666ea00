/*
 * Turns a content's source into a sequence of timed slots and finds the one on show at each frame.
 * pick resolves the source to a kind and an id and joins them into a key; a changed key makes
 * build and shuffleStart lay out a new sequence, and an unchanged one lets advance step the
 * running sequence to the engine time. Schedule and night dimming follow wall time, slots follow
 * engine time. Index, cue, slot end and random generator carry over between calls, so engine times
 * should not run backwards: nothing steps a sequence back.
 */
#include "engine/content/player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "engine/content/dday_rule.h"
#include "engine/content/sched.h"
#include "engine/content/shuffle.h"
#include "platform/json/number_text.h"

namespace marquo {
namespace {

using RandomKeyCache = Player::RandomKey;

constexpr double INFINITE = std::numeric_limits<double>::infinity();

// Empty pieces are dropped, so "a,,b" gives a and b, and an empty text gives none. The loop also
// runs with start equal to the size, where the piece is empty and start then passes the end.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// from_chars takes no leading plus sign, so one is removed first. The whole text must be a number:
// "10s" gives nothing. "inf" and "nan" do parse, which is why duration and advance have to cope
// with both.
std::optional<double> decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string join(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids) text += (text.empty() ? "" : ",") + id;
  return text;
}

// Owns nothing: the id points into the content, the random key cache or the play handed to
// resolve, so it holds only until one of them changes.
struct Resolved {
  std::string_view kind;
  const std::string* id = nullptr;  // absent when null
};

// The ids of a library's blocks, read where they are, so that a frame makes no list of them.
struct BlockIds {
  struct Iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    std::vector<Block>::const_iterator at;
    const std::string& operator*() const { return at->id; }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    Iterator operator++(int) { return Iterator{at++}; }
    bool operator==(const Iterator&) const = default;
  };

  const std::vector<Block>& blocks;
  Iterator begin() const { return {blocks.begin()}; }
  Iterator end() const { return {blocks.end()}; }
};

// Where a random sequence's blocks come from: the source's own list with its seconds, or the
// sample set.
enum class RandomFrom { Own, Samples };

// The text of a random sequence of `ids`: "a,b,c|seconds", made again only when they change.
template <typename Ids>
const std::string& randomKey(RandomKeyCache& cache, RandomFrom from, const Ids& ids, double seconds) {
  const bool sample = from == RandomFrom::Samples;
  // An empty text means nothing is cached yet, since a finished one has at least the bar. NaN
  // seconds never compare equal, so they remake the text each time.
  const bool same = cache.text.size() > 0 && cache.sample == sample && cache.seconds == seconds &&
                    std::equal(ids.begin(), ids.end(), cache.ids.begin(), cache.ids.end());
  if (same) return cache.text;
  cache.sample = sample;
  cache.seconds = seconds;
  cache.ids.assign(ids.begin(), ids.end());
  // build splits this text again at the bar and the commas, so both sides must keep the same form:
  // samples a and b give "a,b|10".
  cache.text = join(cache.ids) + "|";
  if (sample) {
    cache.text += "10";
  } else {
    appendNumber(cache.text, seconds);
  }
  return cache.text;
}

Resolved resolve(const SignContent& content, double at, const cal::Calendar& calendar, RandomKeyCache& cache,
                 Play& play) {
  const Library& library = content.library;
  const Source& source = content.source;
  if (const auto* block = std::get_if<Source::BlockId>(&source.value)) return {"block", &block->id};
  if (const auto* program = std::get_if<Source::ProgramId>(&source.value)) return {"program", &program->id};
  if (const auto* random = std::get_if<Source::Random>(&source.value))
    return {"random", &randomKey(cache, RandomFrom::Own, random->ids, random->seconds)};
  if (std::holds_alternative<Source::Sample>(source.value)) {
    return {"random", &randomKey(cache, RandomFrom::Samples, BlockIds{library.blocks}, 10)};
  }
  // The one alternative left at this point; std::get would throw for a source kind added without
  // its own case above.
  const Play& own = std::get<Source::Scheduled>(source.value).own;
  if (!library.schedule) return {own.kind, own.id ? &*own.id : nullptr};
  // Tells the schedule whether a play can be shown at all. Every kind other than "block" is looked
  // up among the programs.
  const auto has = [&](const Play& candidate) {
    const std::string id = candidate.id.value_or("");
    return candidate.kind == "block" ? library.block(id) != nullptr : library.program(id) != nullptr;
  };
  const Play fallback = library.blocks.empty() ? Play::off() : Play::block(library.blocks.front().id);
  // Stored in the caller's play and not in a local, because the result points at its kind and id
  // after this function returns.
  play = Sched::playAt(*library.schedule, Sched::weekMinute(at, calendar), has, fallback);
  return {play.kind, play.id ? &*play.id : nullptr};
}

double dimming(const std::optional<Night>& night, double at, const cal::Calendar& calendar) {
  if (!night || !night->on) return 1;
  const cal::Parts parts = calendar.parts(at);
  const std::int64_t minute = parts.hour * 60 + parts.minute;
  // The start minute is inside and the end minute outside. A start of 1320 (22:00) and an end of
  // 420 (07:00) take the second form, across midnight: 1410 and 419 are inside, 420 is not. Equal
  // start and end dim the whole day.
  const bool inside = night->start < night->end ? (night->start <= minute && minute < night->end)
                                                : (minute >= night->start || minute < night->end);
  return inside ? night->level : 1;
}

}  // namespace

Player::Player(std::uint32_t seed) : mRand(SeededRandom::init(seed)) {}

Player::Now Player::now(const SignContent& content, double at, double t, const cal::Calendar& calendar,
                        const PassTime& passTime) {
  Now result;
  now(content, at, t, calendar, passTime, result);
  return result;
}

void Player::now(const SignContent& content, double at, double t, const cal::Calendar& calendar,
                 const PassTime& passTime, Now& into) {
  const Pick shown = pick(content, at, t, calendar, passTime);
  into.cue = shown.cue;
  into.dim = shown.dim;
  if (!shown.block) {
    into.block.reset();
    return;
  }
  into.block = *shown.block;
  // Must follow the copy above, which overwrites the effect. Only the copy changes, so the
  // library's block keeps its own effect for other days.
  if (shown.effect) into.block->effect = *shown.effect;
}

Player::Pick Player::pick(const SignContent& content, double at, double t, const cal::Calendar& calendar,
                          const PassTime& passTime) {
  const Library& library = content.library;
  const Resolved resolved = resolve(content, at, calendar, mRandomKey, mPlay);
  const double dim = dimming(content.night, at, calendar);
  if (resolved.kind == "off") {
    // No other key equals "off", as the rest contain a colon. A program that comes back after an
    // off period therefore starts again from its first slot.
    mSeqKey = "off";
    return Pick{nullptr, nullptr, 0, dim};
  }

  mSeqKeyNext.assign(resolved.kind);
  mSeqKeyNext += ':';
  if (resolved.id) mSeqKeyNext += *resolved.id;
  // The key names a program by its id alone, so a program edited under the same id is not rebuilt
  // here; that takes a fresh player.
  if (mSeqKeyNext != mSeqKey) {
    mSeqKey = mSeqKeyNext;
    mIdx = 0;
    mCueAt = t;
    // A negative end means not yet known; advance works it out from the cue once the sequence is
    // in its final order.
    mSlotEnd = -1;
    build(std::string(resolved.kind), resolved.id ? std::optional<std::string>(*resolved.id) : std::nullopt,
          library);
    // Has to come before shuffleStart, which takes a remainder by the sequence's size.
    if (mSeq.empty()) return Pick{nullptr, nullptr, t, dim};
    if (mShuffled) shuffleStart();
  }
  if (mSeq.empty()) return Pick{nullptr, nullptr, t, dim};

  advance(t, library, passTime);

  // The lookup cannot give null as long as the library is the one build used, since build drops
  // items whose block is missing.
  Pick shown{library.block(mSeq[mIdx].block), nullptr, mCueAt, dim};
  const std::optional<Dday>& countdown = shown.block->dday;
  if (countdown && countdown->on && DdayRule::now(*countdown, at, calendar).phase == "day")
    shown.effect = &countdown->arrive.effect;
  return shown;
}

void Player::build(const std::string& kind, const std::optional<std::string>& id, const Library& library) {
  mSeq.clear();
  mShuffled = false;
  if (kind == "block") {
    // One endless item: with fewer than two items advance never moves on, so the cue stays at the
    // time the block came up.
    if (id) mSeq.push_back(Item{*id, INFINITE, 0});
  } else if (kind == "program") {
    if (const Program* program = library.program(id.value_or(""))) {
      for (const Slot& slot : program->items) mSeq.push_back(Item{slot.block, slot.sec, slot.passes});
      mShuffled = program->shuffle.value_or(false);
    }
  } else {
    // The id of a random sequence is its text: "a,b,c|10" becomes three items of 10 seconds and
    // one pass each. Seconds that cannot be read count as 10.
    const std::vector<std::string> pieces = split(id.value_or(""), '|');
    const double seconds = pieces.empty() ? 10 : decimal(pieces.back()).value_or(10);
    if (!pieces.empty()) {
      for (const std::string& block : split(pieces.front(), ',')) mSeq.push_back(Item{block, seconds, 1});
    }
    mShuffled = true;
  }
  // duration and pick use the looked-up block without a null check and rely on this removal.
  std::erase_if(mSeq, [&](const Item& item) { return library.block(item.block) == nullptr; });
}

// Draws the opening item and lets Shuffle::lap order the others after it. The sequence must not be
// empty.
void Player::shuffleStart() {
  const std::size_t n = mSeq.size();
  // With four items a draw of 0.6 gives 2.4, so index 2. The remainder keeps the index below n.
  const std::size_t z = static_cast<std::size_t>(static_cast<double>(n) * mRand.next()) % n;
  std::vector<Item> rest;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == z) continue;
    rest.push_back(mSeq[i]);
    ids.push_back(mSeq[i].block);
  }
  // The positions returned count within ids, so rest must be filled in step with it.
  const std::vector<std::size_t> order = Shuffle::lap(ids, mSeq[z].block, mRand);
  std::vector<Item> ordered{mSeq[z]};
  for (const std::size_t position : order) ordered.push_back(rest[position]);
  mSeq = std::move(ordered);
}

void Player::newLap() {
  std::vector<std::string> ids;
  for (const Item& item : mSeq) ids.push_back(item.block);
  // The sequence is still in its old order here, so its last item is the block that was just on
  // show.
  const std::vector<std::size_t> order = Shuffle::lap(ids, mSeq.back().block, mRand);
  std::vector<Item> ordered;
  for (const std::size_t position : order) ordered.push_back(mSeq[position]);
  mSeq = std::move(ordered);
}

double Player::duration(const Item& item, const Library& library, const PassTime& passTime) const {
  const Block& block = *library.block(item.block);
  const bool countdownOn = block.dday && block.dday->on;
  double seconds = item.sec;
  // Sliding text without a countdown or clock is timed by its passes and ignores the item's
  // seconds: 2 passes of 6.5 seconds last 13. Zero or negative passes count as one.
  if (block.motion == TextMotion::Slide && !countdownOn && !block.clock.on) {
    seconds = static_cast<double>(std::max<std::int64_t>(item.passes, 1)) * passTime(block);
  }
  if (mSeq.size() >= 2 && !(seconds >= MIN_SLOT_SECONDS)) seconds = MIN_SLOT_SECONDS;  // NaN too
  return seconds;
}

void Player::advance(double t, const Library& library, const PassTime& passTime) {
  if (mSlotEnd < 0) mSlotEnd = mCueAt + duration(mSeq[mIdx], library, passTime);
  if (mSeq.size() < 2) return;

  // Normally this runs at most once a frame. After a long gap it steps to the next lap's
  // start, skips the whole laps that fit before t in one sum (a lap lasts the same whatever
  // its order), then steps through the rest of one lap. The step count is bounded as well,
  // for times so large that adding a slot no longer moves them.
  const std::size_t maxSteps = 2 * mSeq.size() + 2;
  for (std::size_t steps = 0; mSlotEnd <= t; ++steps) {
    if (steps == maxSteps) {
      // Out of steps, the slot at hand is restarted at t, so the frame still gets an answer.
      mCueAt = t;
      mSlotEnd = t + duration(mSeq[mIdx], library, passTime);
      return;
    }
    ++mIdx;
    if (mIdx == mSeq.size()) {
      mIdx = 0;
      // One new order stands for all the laps skipped below, so a long gap draws no extra shuffles
      // for them.
      if (mShuffled) newLap();
      double lap = 0;
      for (const Item& item : mSeq) lap += duration(item, library, passTime);
      const double behind = t - mSlotEnd;
      // A slot without end makes the lap infinite, and there are then no whole laps to skip.
      if (std::isfinite(lap) && lap > 0 && behind >= lap) {
        // With a lap of 30, a slot end of 100 and t at 175, behind is 75, two laps are skipped and
        // the slot end moves to 160; the loop then steps through the last 15 seconds.
        double laps = std::floor(behind / lap);
        // Rounding can carry the product past t, which would put the cue in the future; one lap
        // less avoids that.
        if (mSlotEnd + laps * lap > t) laps -= 1;
        mSlotEnd += laps * lap;
      }
    }
    // The new slot begins where the old one ended and not at t, so late frames add no drift: an
    // end at 10.0 seen at 10.02 still gives a cue of 10.0.
    mCueAt = mSlotEnd;
    mSlotEnd = mCueAt + duration(mSeq[mIdx], library, passTime);
  }
}

}  // namespace marquo
