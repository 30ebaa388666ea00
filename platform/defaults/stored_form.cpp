/*
 * Translates between Value and JSON by recursion: encode and decode call themselves for list
 * items, and dictionaries go through storedKey on the way out and readKey on the way back. Both
 * give up on the whole value as soon as one nested item has no counterpart, so a list or
 * dictionary is never returned with items left out.
 */
#include "platform/defaults/stored_form.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/json/base64.h"

namespace marquo::defaults::StoredForm {
namespace {

constexpr std::string_view DATA_KEY = "$data";

// Dictionary keys that begin with "$" get one more in front, so no dictionary reads as data.
std::string storedKey(const std::string& key) {
  return !key.empty() && key.front() == '$' ? "$" + key : key;
}

// Undoes storedKey: "$$data" reads as "$data". A key with a single "$" in front, which storedKey
// does not produce, is left as it is.
std::string readKey(const std::string& stored) {
  return stored.size() >= 2 && stored[0] == '$' && stored[1] == '$' ? stored.substr(1) : stored;
}

std::optional<Value> decodeObject(const json::Value& stored) {
  // Only an object with "$data" as its sole member is data; with a second member beside it, it
  // reads as a dictionary.
  if (stored.size() == 1 && stored.contains(DATA_KEY)) {
    const json::Value& text = stored.at(std::string(DATA_KEY));
    if (!text.is_string()) return std::nullopt;
    std::optional<Data> bytes = json::decodeBase64(text.get_ref<const std::string&>());
    if (!bytes) return std::nullopt;
    return Value(std::move(*bytes));
  }
  Value::Dictionary entries;
  for (const auto& [key, member] : stored.items()) {
    std::optional<Value> value = decode(member);
    if (!value) return std::nullopt;
    // "$x" and "$$x" in a file both read as "$x"; the one visited later wins.
    entries.insert_or_assign(readKey(key), std::move(*value));
  }
  return Value(std::move(entries));
}

}  // namespace

std::optional<json::Value> encode(const Value& value) {
  if (const std::string* text = value.string()) return json::Value(*text);
  if (const std::int64_t* integer = value.integer()) return json::Value(*integer);
  if (const double* number = value.number()) {
    // The JSON library would write an infinity or NaN as null, which decode reads as nothing.
    if (!std::isfinite(*number)) return std::nullopt;
    // Stored as a JSON float, so 5.0 is written as "5.0" and comes back as a number, not an
    // integer.
    return json::Value(*number);
  }
  if (const bool* flag = value.boolean()) return json::Value(*flag);
  if (const Data* bytes = value.data()) {
    json::Value object = json::Value::object();
    object[std::string(DATA_KEY)] = json::encodeBase64(*bytes);
    return object;
  }
  if (const Value::List* items = value.list()) {
    json::Value list = json::Value::array();
    for (const Value& item : *items) {
      std::optional<json::Value> stored = encode(item);
      if (!stored) return std::nullopt;
      list.push_back(std::move(*stored));
    }
    return list;
  }
  // Every other kind has returned by now, so this is a dictionary; an empty one gives {}.
  json::Value object = json::Value::object();
  if (const Value::Dictionary* entries = value.dictionary()) {
    for (const auto& [key, item] : *entries) {
      std::optional<json::Value> stored = encode(item);
      if (!stored) return std::nullopt;
      object[storedKey(key)] = std::move(*stored);
    }
  }
  return object;
}

std::optional<Value> decode(const json::Value& stored) {
  switch (stored.type()) {
    case json::Value::value_t::string:
      return Value(stored.get<std::string>());
    case json::Value::value_t::number_integer:
      return Value(stored.get<std::int64_t>());
    // The parser gives integers without a minus sign this type, so a 12 that encode stored as
    // signed arrives here after a round trip through the file. Above 9223372036854775807 the value
    // does not fit std::int64_t and is refused rather than wrapped to a negative number.
    case json::Value::value_t::number_unsigned: {
      const std::uint64_t number = stored.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return Value(static_cast<std::int64_t>(number));
    }
    case json::Value::value_t::number_float:
      return Value(stored.get<double>());
    case json::Value::value_t::boolean:
      return Value(stored.get<bool>());
    case json::Value::value_t::array: {
      Value::List items;
      items.reserve(stored.size());
      for (const json::Value& member : stored) {
        std::optional<Value> item = decode(member);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
      }
      return Value(std::move(items));
    }
    case json::Value::value_t::object:
      return decodeObject(stored);
    // null ends up here and reads as nothing.
    default:
      return std::nullopt;
  }
}

}  // namespace marquo::defaults::StoredForm
