/*
 * Converts between property-list bytes and `Value` trees by way of libplist's own node tree.
 * Reading parses the bytes into nodes, then `fromNode` walks them recursively through `fromArray`,
 * `fromDictionary` and `fromScalar`, copying the values out; writing runs the mirror path from
 * `toNode` to `plist_to_bin`. One failing element makes the whole conversion fail, so no partial
 * tree reaches a caller. The root node owns the nodes below it, and smart pointers release the
 * library's memory on early returns as well.
 */
#include "platform/plist/property_list.h"

#include <plist/plist.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace marquo::plist {

namespace {

// The root is at depth 0 and each container adds 1: a value at depth 512 passes, one at 513 is
// refused. This bounds the recursion in both directions.
constexpr int DEPTH_LIMIT = 512;

// Freeing a node frees its children too, so only a root or a node not yet attached may sit in a
// `Node`.
struct NodeFree {
  void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// libplist hands out strings and data in memory that the caller frees with free().
struct MemoryFree {
  void operator()(char* memory) const { std::free(memory); }
};
using Memory = std::unique_ptr<char, MemoryFree>;

// libplist's date calls carry whole seconds in 32 bits and cut the fraction, while the files
// hold a 64-bit real. So a date goes through the binary form of that one value, which holds the
// real itself: "bplist00", the date marker 0x33 and eight big-endian bytes at offset 8, then a
// one-entry offset table and the 32-byte trailer.
constexpr std::size_t DATE_OFFSET = 8;
constexpr std::uint8_t DATE_MARKER = 0x33;

std::optional<Date> readDate(plist_t node) {
  char* raw = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(node, &raw, &length);
  if (raw == nullptr) return std::nullopt;
  const std::unique_ptr<char, decltype(&plist_to_bin_free)> bytes(raw, &plist_to_bin_free);
  // The marker and its eight bytes end just before offset 17, so shorter output cannot hold a
  // date.
  if (length < DATE_OFFSET + 9 || static_cast<std::uint8_t>(bytes.get()[DATE_OFFSET]) != DATE_MARKER) {
    return std::nullopt;
  }
  // Takes the bytes highest first: 3F F0 and six zero bytes give 0x3FF0000000000000, which is 1.0,
  // one second after the reference date.
  std::uint64_t bits = 0;
  for (std::size_t index = 1; index <= 8; ++index) {
    bits = (bits << 8) | static_cast<std::uint8_t>(bytes.get()[DATE_OFFSET + index]);
  }
  return Date{std::bit_cast<double>(bits)};
}

// The caller owns the returned node, or gets null. The 50 bytes are 8 of header, 9 of date, 1 of
// offset table and 32 of trailer; bytes not set below stay zero, as the trailer's top-object
// number needs.
plist_t newDate(Date date) {
  std::array<char, 50> file{};
  std::memcpy(file.data(), "bplist00", DATE_OFFSET);
  file[DATE_OFFSET] = static_cast<char>(DATE_MARKER);
  const auto bits = std::bit_cast<std::uint64_t>(date.seconds);
  for (std::size_t index = 0; index < 8; ++index) {
    file[DATE_OFFSET + 1 + index] = static_cast<char>((bits >> (56 - 8 * index)) & 0xFFu);
  }
  constexpr std::size_t TABLE = DATE_OFFSET + 9;
  file[TABLE] = static_cast<char>(DATE_OFFSET);  // the one object's offset
  char* trailer = file.data() + TABLE + 1;
  trailer[6] = 1;                          // bytes per offset
  trailer[7] = 1;                          // bytes per object reference
  trailer[15] = 1;                         // one object, the top one (object 0)
  trailer[31] = static_cast<char>(TABLE);  // where the offset table starts
  plist_t node = nullptr;
  plist_from_bin(file.data(), static_cast<std::uint32_t>(file.size()), &node);
  if (node != nullptr && plist_get_node_type(node) != PLIST_DATE) {
    plist_free(node);
    return nullptr;
  }
  return node;
}

std::optional<Value> fromNode(plist_t node, int depth);

std::optional<Value> fromArray(plist_t node, int depth) {
  Array array;
  const std::uint32_t count = plist_array_get_size(node);
  array.reserve(count);
  for (std::uint32_t index = 0; index < count; ++index) {
    // The item is borrowed from the array and must not be freed here.
    auto item = fromNode(plist_array_get_item(node, index), depth + 1);
    if (!item) return std::nullopt;
    array.push_back(std::move(*item));
  }
  return Value(std::move(array));
}

std::optional<Value> fromDictionary(plist_t node, int depth) {
  Dictionary dictionary;
  plist_dict_iter iterator = nullptr;
  plist_dict_new_iter(node, &iterator);
  if (iterator == nullptr) return std::nullopt;
  const std::unique_ptr<void, decltype(&std::free)> iteratorMemory(iterator, &std::free);
  const std::uint32_t count = plist_dict_get_size(node);
  for (std::uint32_t index = 0; index < count; ++index) {
    char* rawKey = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iterator, &rawKey, &item);
    const Memory key(rawKey);
    if (key == nullptr || item == nullptr) return std::nullopt;
    // `set` would silently replace the earlier value, so a repeated key is refused before it gets
    // there.
    if (dictionary.contains(key.get())) return std::nullopt;
    auto value = fromNode(item, depth + 1);
    if (!value) return std::nullopt;
    dictionary.set(key.get(), std::move(*value));
  }
  return Value(std::move(dictionary));
}

std::optional<Value> fromScalar(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return Value(value != 0);
    }
    case PLIST_UINT: {
      // Integers travel as 64 bits; negative ones come back in two's complement.
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return Value(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return Value(value);
    }
    case PLIST_STRING: {
      char* raw = nullptr;
      plist_get_string_val(node, &raw);
      const Memory text(raw);
      if (text == nullptr) return std::nullopt;
      return Value(std::string(text.get()));
    }
    case PLIST_DATE: {
      auto date = readDate(node);
      if (!date) return std::nullopt;
      return Value(*date);
    }
    case PLIST_DATA: {
      char* raw = nullptr;
      std::uint64_t length = 0;
      plist_get_data_val(node, &raw, &length);
      const Memory bytes(raw);
      // Empty data may come as a null pointer with length 0; only null with a length is a failure.
      if (bytes == nullptr && length != 0) return std::nullopt;
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.get());
      return Value(Data(begin, begin + length));
    }
    case PLIST_UID: {
      std::uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return Value(Uid{value});
    }
    default:
      return std::nullopt;
  }
}

std::optional<Value> fromNode(plist_t node, int depth) {
  if (node == nullptr || depth > DEPTH_LIMIT) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_ARRAY:
      return fromArray(node, depth);
    case PLIST_DICT:
      return fromDictionary(node, depth);
    default:
      return fromScalar(node);
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, and no NUL, which
// libplist's C strings would cut the text at.
bool isCleanText(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++index;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t point = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards only points above U+10FFFF, so
    // these leads fall through to the refusal, as do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      point = lead & 0x07u;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (index + length > text.size()) return false;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
    for (std::size_t next = 1; next < length; ++next) {
      const auto byte = static_cast<unsigned char>(text[index + next]);
      if ((byte & 0xC0u) != 0x80u) return false;
      point = (point << 6) | (byte & 0x3Fu);
    }
    // Two-byte forms need no overlong test, as lead C2 already gives at least 0x80. E0 80 80 gives
    // 0 and is overlong, ED A0 80 gives the surrogate 0xD800, and F4 90 80 80 gives 0x110000,
    // above the limit.
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return false;
    index += length;
  }
  return true;
}

Node toNode(const Value& value, int depth);

Node toDictionary(const Dictionary& dictionary, int depth) {
  Node node(plist_new_dict());
  if (!node) return nullptr;
  for (const Member& member : dictionary) {
    if (!isCleanText(member.key)) return nullptr;
    Node item = toNode(member.value, depth + 1);
    if (!item) return nullptr;
    // `release` hands the item to the dictionary, which frees it from then on; on an early return
    // `node` frees what was attached so far.
    plist_dict_set_item(node.get(), member.key.c_str(), item.release());
  }
  return node;
}

Node toArray(const Array& array, int depth) {
  Node node(plist_new_array());
  if (!node) return nullptr;
  for (const Value& element : array) {
    Node item = toNode(element, depth + 1);
    if (!item) return nullptr;
    plist_array_append_item(node.get(), item.release());
  }
  return node;
}

Node toNode(const Value& value, int depth) {
  if (depth > DEPTH_LIMIT) return nullptr;
  if (const auto* dictionary = value.as<Dictionary>()) return toDictionary(*dictionary, depth);
  if (const auto* array = value.as<Array>()) return toArray(*array, depth);
  if (const auto* text = value.as<std::string>()) {
    return isCleanText(*text) ? Node(plist_new_string(text->c_str())) : nullptr;
  }
  // The cast keeps the bits: -1 goes in as 0xFFFFFFFFFFFFFFFF, which `fromScalar` casts back to
  // -1.
  if (const auto* integer = value.as<std::int64_t>())
    return Node(plist_new_uint(static_cast<std::uint64_t>(*integer)));
  if (const auto* real = value.as<double>()) return Node(plist_new_real(*real));
  if (const auto* boolean = value.as<bool>()) return Node(plist_new_bool(*boolean ? 1 : 0));
  if (const auto* date = value.as<Date>()) return Node(newDate(*date));
  if (const auto* data = value.as<Data>()) {
    // An empty vector may have a null data pointer, so the library gets a real address with length
    // 0.
    static const char nothing = 0;
    const char* bytes = data->empty() ? &nothing : reinterpret_cast<const char*>(data->data());
    return Node(plist_new_data(bytes, data->size()));
  }
  if (const auto* uid = value.as<Uid>()) return Node(plist_new_uid(uid->value));
  return nullptr;
}

}  // namespace

std::optional<Value> read(std::span<const std::uint8_t> bytes) {
  // libplist takes a 32-bit length; without this limit the cast below would cut a larger size and
  // parse only part of the bytes.
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  plist_t raw = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                    &raw);
  const Node root(raw);
  // A parse failure shows as a null root; the library's return code is not consulted.
  if (!root) return std::nullopt;
  return fromNode(root.get(), 0);
}

std::optional<std::vector<std::uint8_t>> writeBinary(const Value& value) {
  const Node root = toNode(value, 0);
  if (!root) return std::nullopt;
  char* raw = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root.get(), &raw, &length);
  if (raw == nullptr || length == 0) return std::nullopt;
  // The bytes are copied out below, so the library's buffer can go when this returns, through the
  // library's own release function.
  const std::unique_ptr<char, decltype(&plist_to_bin_free)> bytes(raw, &plist_to_bin_free);
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.get());
  return std::vector<std::uint8_t>(begin, begin + length);
}

}  // namespace marquo::plist
