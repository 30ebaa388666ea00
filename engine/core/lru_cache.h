#pragma once
// A bounded cache of values by text key that drops its least recently used entries, with hit
// and miss counters for tests and diagnostics. The renderer keeps its text tiles and its
// effect atlases in one each.
//
// Used on one thread. A value stays at the same address until its entry is dropped, so a
// reference taken from `find` or `insert` is valid until the next `insert` or `trim`.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace marquo {

template <class Value>
class LruCache {
 public:
  explicit LruCache(std::size_t capacity) : mCapacity(capacity) {}

  // The value under `key`, made the most recently used: a hit. Nothing when absent: a miss.
  Value* find(std::string_view key) {
    const auto hit = mEntries.find(key);
    if (hit == mEntries.end()) {
      ++mMisses;
      return nullptr;
    }
    ++mHits;
    hit->second.used = ++mClock;
    return &hit->second.value;
  }

  // Stores `value` under `key` (replacing an entry of the same key) as the most recently used.
  // Nothing is dropped: `trim` bounds the cache.
  Value& insert(const std::string& key, Value value) {
    Entry& entry = mEntries[key];
    entry = {std::move(value), ++mClock};
    return entry.value;
  }

  // Drops the least recently used entries until at most the capacity remain, never the entry
  // under `keep` (when given).
  void trim(std::string_view keep = {}) {
    while (mEntries.size() > mCapacity) {
      auto oldest = mEntries.end();
      for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
        if (it->first != keep && (oldest == mEntries.end() || it->second.used < oldest->second.used))
          oldest = it;
      if (oldest == mEntries.end()) return;
      mEntries.erase(oldest);
    }
  }

  // Drops the least recently used entries while the weights of all of them (`weigh(value)`)
  // add up to more than `most`, never the last one left.
  template <class Weigh>
  void trimWeight(std::size_t most, Weigh weigh) {
    std::size_t total = 0;
    for (const auto& [key, entry] : mEntries) total += weigh(entry.value);
    while (total > most && mEntries.size() > 1) {
      auto oldest = mEntries.begin();
      for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
        if (it->second.used < oldest->second.used) oldest = it;
      total -= weigh(oldest->second.value);
      mEntries.erase(oldest);
    }
  }

  // The value under `key` without counting a use, a hit or a miss; nothing when absent.
  const Value* peek(std::string_view key) const {
    const auto hit = mEntries.find(key);
    return hit == mEntries.end() ? nullptr : &hit->second.value;
  }
  bool contains(std::string_view key) const { return mEntries.find(key) != mEntries.end(); }
  std::size_t size() const { return mEntries.size(); }
  std::size_t capacity() const { return mCapacity; }
  std::int64_t hits() const { return mHits; }
  std::int64_t misses() const { return mMisses; }

 private:
  struct Entry {
    Value value;
    std::int64_t used = 0;
  };
  std::size_t mCapacity;
  std::map<std::string, Entry, std::less<>> mEntries;
  std::int64_t mClock = 0;
  std::int64_t mHits = 0;
  std::int64_t mMisses = 0;
};

}  // namespace marquo
