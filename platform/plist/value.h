#pragma once
// A property-list value as a plain tree: booleans, integers, reals, strings, dates, data, arrays,
// dictionaries and keyed-archive identifiers.
//
// Dictionaries keep their keys in the order they were read or first set, so a tree read from a
// file and written again lists its keys as before; comparing two dictionaries ignores the order.
// Values are plain data: copy them, compare them, change them; nothing is shared. Reading and
// writing files is `plist::read` and `plist::writeBinary` (property_list.h). Any thread may use
// its own trees.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace marquo::plist {

class Value;
struct Member;

using Array = std::vector<Value>;
using Data = std::vector<std::uint8_t>;

// A moment as property lists keep it: seconds since 2001-01-01 00:00:00 UTC, a real number, kept
// exactly as the file held it.
struct Date {
  double seconds = 0;

  // To the microsecond.
  static Date fromSystem(std::chrono::system_clock::time_point moment);
  static Date fromSecondsSince1970(double seconds);
  std::chrono::system_clock::time_point toSystem() const;

  bool operator==(const Date&) const = default;
};

// The identifier of an object in a keyed archive.
struct Uid {
  std::uint64_t value = 0;

  bool operator==(const Uid&) const = default;
};

// String keys to values, in insertion order, each key at most once.
class Dictionary {
 public:
  Dictionary();
  Dictionary(std::initializer_list<Member> members);
  Dictionary(const Dictionary&);
  Dictionary(Dictionary&&) noexcept;
  Dictionary& operator=(const Dictionary&);
  Dictionary& operator=(Dictionary&&) noexcept;
  ~Dictionary();

  // The value under key, or null.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // The value under key when it is a dictionary, else null.
  const Dictionary* findDictionary(std::string_view key) const;
  Dictionary* findDictionary(std::string_view key);

  // Replaces the value of an existing key where it stands, or adds the key at the end.
  void set(std::string_view key, Value value);
  // False when the key was not there.
  bool remove(std::string_view key);

  std::size_t size() const;
  bool empty() const;
  std::vector<Member>::const_iterator begin() const;
  std::vector<Member>::const_iterator end() const;
  std::vector<Member>::iterator begin();
  std::vector<Member>::iterator end();

  // Same keys with equal values, whatever their order.
  bool operator==(const Dictionary& other) const;

 private:
  std::vector<Member> mMembers;
};

class Value {
 public:
  // An empty dictionary.
  Value() = default;
  Value(bool value) : mValue(value) {}
  // Every integer type; unsigned values above the largest signed 64-bit integer wrap, as the
  // files keep integers as signed 64-bit numbers.
  template <std::integral T>
  requires(!std::same_as<T, bool>) Value(T value) : mValue(static_cast<std::int64_t>(value)) {}
  Value(double value) : mValue(value) {}
  Value(std::string value) : mValue(std::move(value)) {}
  Value(std::string_view value) : mValue(std::string(value)) {}
  Value(const char* value) : mValue(std::string(value)) {}
  Value(Date value) : mValue(value) {}
  Value(Data value) : mValue(std::move(value)) {}
  Value(Array value) : mValue(std::move(value)) {}
  Value(Dictionary value) : mValue(std::move(value)) {}
  Value(Uid value) : mValue(value) {}

  // The value as one of its kinds (bool, std::int64_t, double, std::string, Date, Data, Array,
  // Dictionary, Uid), or null when it is of another kind.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&mValue);
  }
  template <class T>
  T* as() {
    return std::get_if<T>(&mValue);
  }

  bool operator==(const Value&) const = default;

 private:
  std::variant<Dictionary, Array, std::string, std::int64_t, double, bool, Date, Data, Uid> mValue;
};

struct Member {
  std::string key;
  Value value;

  bool operator==(const Member&) const = default;
};

}  // namespace marquo::plist
