/*
 * Keeps dates as seconds from the start of 2001 and converts them to and from system time, and
 * keeps dictionaries as a vector of members in insertion order. Lookups compare keys one by one
 * from the front. `set` adds a member only when its key is not there yet, and the one-way
 * comparison in `operator==` relies on that.
 */
#include "platform/plist/value.h"

#include <algorithm>
#include <cmath>

namespace marquo::plist {

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr std::int64_t REFERENCE_SECONDS = 978307200;

}  // namespace

Date Date::fromSystem(std::chrono::system_clock::time_point moment) {
  const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(moment.time_since_epoch());
  // Subtracting as whole microseconds before dividing keeps the fraction: 1.5 s past the reference
  // is 978307201500000 - 978307200000000 = 1500000, giving 1.5.
  return Date{static_cast<double>(since1970.count() - REFERENCE_SECONDS * 1000000) / 1e6};
}

Date Date::fromSecondsSince1970(double seconds) {
  return Date{seconds - static_cast<double>(REFERENCE_SECONDS)};
}

std::chrono::system_clock::time_point Date::toSystem() const {
  // Rounds to the nearest microsecond instead of cutting; -0.5 gives -500000, a moment before
  // 2001.
  const std::chrono::microseconds since2001(std::llround(seconds * 1e6));
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          since2001 + std::chrono::seconds(REFERENCE_SECONDS)));
}

Dictionary::Dictionary() = default;
Dictionary::Dictionary(std::initializer_list<Member> members) {
  // A key listed twice keeps its first place and takes the last value.
  for (const Member& member : members) set(member.key, member.value);
}
Dictionary::Dictionary(const Dictionary&) = default;
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(const Dictionary&) = default;
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;
Dictionary::~Dictionary() = default;

// The pointer holds only until a member is added or removed, as the vector may move its elements.
const Value* Dictionary::find(std::string_view key) const {
  const auto found = std::find_if(mMembers.begin(), mMembers.end(),
                                  [key](const Member& member) { return member.key == key; });
  return found == mMembers.end() ? nullptr : &found->value;
}

Value* Dictionary::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Dictionary*>(this)->find(key));
}

// Null means either no such key or a value of another kind.
const Dictionary* Dictionary::findDictionary(std::string_view key) const {
  const Value* value = find(key);
  return value == nullptr ? nullptr : value->as<Dictionary>();
}

Dictionary* Dictionary::findDictionary(std::string_view key) {
  Value* value = find(key);
  return value == nullptr ? nullptr : value->as<Dictionary>();
}

void Dictionary::set(std::string_view key, Value value) {
  // An existing key keeps its position; only a new one goes to the end.
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  mMembers.push_back(Member{std::string(key), std::move(value)});
}

bool Dictionary::remove(std::string_view key) {
  const auto found = std::find_if(mMembers.begin(), mMembers.end(),
                                  [key](const Member& member) { return member.key == key; });
  if (found == mMembers.end()) return false;
  mMembers.erase(found);
  return true;
}

std::size_t Dictionary::size() const {
  return mMembers.size();
}
bool Dictionary::empty() const {
  return mMembers.empty();
}
std::vector<Member>::const_iterator Dictionary::begin() const {
  return mMembers.begin();
}
std::vector<Member>::const_iterator Dictionary::end() const {
  return mMembers.end();
}
std::vector<Member>::iterator Dictionary::begin() {
  return mMembers.begin();
}
std::vector<Member>::iterator Dictionary::end() {
  return mMembers.end();
}

// Order does not count. With equal sizes and unique keys, finding each member in the other
// suffices: {a, b} equals {b, a} when the values match, while {a, b} against {a, c} fails at b.
bool Dictionary::operator==(const Dictionary& other) const {
  if (mMembers.size() != other.mMembers.size()) return false;
  return std::all_of(mMembers.begin(), mMembers.end(), [&other](const Member& member) {
    const Value* theirs = other.find(member.key);
    return theirs != nullptr && *theirs == member.value;
  });
}

}  // namespace marquo::plist
