#pragma once
// The members of one JSON object, in the order they were first added, as the JSON library
// stores an object (its ObjectType). Lookup is a linear search by key: objects in the system's
// records hold a handful of members.
//
// Each member is a plain (key, value) pair held in a vector, with nothing const inside, so it
// moves without throwing; when the object grows the vector moves its members into the larger
// storage. A member whose key were const could only be copied there, and copying a value copies
// everything nested inside it, one stack frame a level.
//
// Adding a key already present keeps its place and its value (emplace, insert); assigning
// through operator[] replaces the value in place. The reader gives every key through
// operator[], so in a text naming a key twice the last value wins, at the first one's place.
// Two objects are equal when they hold equal members in the same order.
#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace marquo::json {

// What a member can be looked up by: anything comparable with a key (a string, a string view, a
// literal), and never an iterator, so that erase(iterator) cannot read as erase(key).
template <class K, class Key, class Iterator>
concept LookupKey = !std::is_convertible_v<std::remove_cvref_t<K>, Iterator> &&
                    requires(const Key& key, const std::remove_cvref_t<K>& other) {
  { key == other } -> std::convertible_to<bool>;
};

// The parameters are the ones the JSON library passes to every object type: the key, the value,
// an ordering (unused: members keep insertion order) and an allocator, rebound to the member
// type held here.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class OrderedObject {
 public:
  using key_type = Key;
  using mapped_type = T;
  using value_type = std::pair<Key, T>;
  using allocator_type = typename std::allocator_traits<Allocator>::template rebind_alloc<value_type>;
  using Members = std::vector<value_type, allocator_type>;
  using size_type = typename Members::size_type;
  using difference_type = typename Members::difference_type;
  using reference = value_type&;
  using const_reference = const value_type&;
  using iterator = typename Members::iterator;
  using const_iterator = typename Members::const_iterator;
  // Keys are matched by equality, with any LookupKey.
  using key_compare = std::equal_to<>;

  OrderedObject() noexcept = default;
  template <class It>
  OrderedObject(It first, It last) : mMembers(first, last) {}
  OrderedObject(std::initializer_list<value_type> members) : mMembers(members) {}

  iterator begin() noexcept { return mMembers.begin(); }
  iterator end() noexcept { return mMembers.end(); }
  const_iterator begin() const noexcept { return mMembers.begin(); }
  const_iterator end() const noexcept { return mMembers.end(); }
  const_iterator cbegin() const noexcept { return mMembers.cbegin(); }
  const_iterator cend() const noexcept { return mMembers.cend(); }

  bool empty() const noexcept { return mMembers.empty(); }
  size_type size() const noexcept { return mMembers.size(); }
  size_type max_size() const noexcept { return mMembers.max_size(); }
  // The JSON library recognises vector-backed objects by this, to know that growth moves them.
  size_type capacity() const noexcept { return mMembers.capacity(); }
  void clear() noexcept { mMembers.clear(); }

  template <LookupKey<Key, const_iterator> K>
  iterator find(const K& key) {
    return std::find_if(mMembers.begin(), mMembers.end(),
                        [&](const value_type& member) { return member.first == key; });
  }
  template <LookupKey<Key, const_iterator> K>
  const_iterator find(const K& key) const {
    return std::find_if(mMembers.begin(), mMembers.end(),
                        [&](const value_type& member) { return member.first == key; });
  }
  template <LookupKey<Key, const_iterator> K>
  size_type count(const K& key) const {
    return find(key) == end() ? 0 : 1;
  }

  template <LookupKey<Key, const_iterator> K>
  T& at(const K& key) {
    const iterator it = find(key);
    if (it == end()) throw std::out_of_range("key not found");
    return it->second;
  }
  template <LookupKey<Key, const_iterator> K>
  const T& at(const K& key) const {
    const const_iterator it = find(key);
    if (it == end()) throw std::out_of_range("key not found");
    return it->second;
  }

  // Adds the key with a value made from `arguments` at the end, unless the key is present:
  // then nothing changes. Gives the key's member and whether it was added.
  template <LookupKey<Key, const_iterator> K, class... Arguments>
  std::pair<iterator, bool> emplace(K&& key, Arguments&&... arguments) {
    static_assert(std::is_nothrow_move_constructible_v<value_type>,
                  "members must move, not copy, when the object grows");
    if (const iterator it = find(key); it != end()) return {it, false};
    mMembers.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                          std::forward_as_tuple(std::forward<Arguments>(arguments)...));
    return {std::prev(mMembers.end()), true};
  }

  // The key's value, added as a default value at the end when the key is missing.
  template <LookupKey<Key, const_iterator> K>
  T& operator[](K&& key) {
    return emplace(std::forward<K>(key)).first->second;
  }
  // The key's value, which must be present.
  template <LookupKey<Key, const_iterator> K>
  const T& operator[](const K& key) const {
    return at(key);
  }

  std::pair<iterator, bool> insert(value_type&& member) {
    return emplace(std::move(member.first), std::move(member.second));
  }
  std::pair<iterator, bool> insert(const value_type& member) { return emplace(member.first, member.second); }
  template <std::input_iterator It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  // Removes the key's member, if present; later members keep their order. Gives how many went.
  template <LookupKey<Key, const_iterator> K>
  size_type erase(const K& key) {
    const iterator it = find(key);
    if (it == end()) return 0;
    mMembers.erase(it);
    return 1;
  }
  iterator erase(const_iterator position) { return mMembers.erase(position); }
  iterator erase(const_iterator first, const_iterator last) { return mMembers.erase(first, last); }

  friend bool operator==(const OrderedObject& a, const OrderedObject& b) { return a.mMembers == b.mMembers; }
  friend auto operator<=>(const OrderedObject& a, const OrderedObject& b) {
    return a.mMembers <=> b.mMembers;
  }

 private:
  Members mMembers;
};

}  // namespace marquo::json
