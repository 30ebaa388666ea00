#pragma once
// Strict JSON decoding and table-order encoding for the system's records.
//
// A record type T provides, in its own namespace:
//   bool fromJson(const json::Value& value, T& out);   // built with json::Fields
//   json::Value toJson(const T& record);               // built with json::Object
// and then json::decode<T>, json::parse<T> and json::dump work on it, as on lists of it.
// Both are best made from one list of the record's fields, in table order:
//   template <class Io, json::RecordOf<T> R> Io& fields(Io& io, R& record)
// calling io.required, io.optional and io.lenient for each field; then fromJson is
// json::readFields(value, out) and toJson is json::writeFields(record).
//
// Decoding rules: a field is required (missing or null fails), optional (missing or null gives
// an absent value) or lenient (missing or null keeps the field's default). A value of the wrong
// JSON type fails every kind. An integer takes a JSON number with an integral value (5 and 5.0,
// not 1.5, not true). A failure anywhere inside fails the whole record: decode and parse return
// nothing rather than a partly filled record, and say where the failure was.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/ordered_object.h"

namespace marquo::json {

// A parsed or built JSON value; objects keep their keys in insertion order.
using Value = nlohmann::basic_json<OrderedObject>;

// Values and object members move without copying, so that an object growing, or a value handed
// on, never copies what is nested inside.
static_assert(std::is_nothrow_move_constructible_v<Value>);
static_assert(std::is_nothrow_move_constructible_v<Value::object_t::value_type>);

// Where and why the last decoding on this thread failed ("segments[1].color: missing").
const std::string& lastFailure();

namespace detail {
void fail(std::string reason);           // starts a failure at the innermost value
void failInside(std::string_view step);  // prefixes the path as the failure unwinds
void clearFailure();
}  // namespace detail

// Scalar readers: true when `value` holds the type; `out` is untouched otherwise.
bool fromJson(const Value& value, bool& out);
bool fromJson(const Value& value, std::int64_t& out);
bool fromJson(const Value& value, double& out);
bool fromJson(const Value& value, std::string& out);

template <class T>
bool fromJson(const Value& value, std::vector<T>& out) {
  if (!value.is_array()) {
    detail::fail(": expected a list");
    return false;
  }
  std::vector<T> items;
  items.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    T item{};
    if (!fromJson(value[i], item)) {
      detail::failInside("[" + std::to_string(i) + "]");
      return false;
    }
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

// Reads the fields of one record object. Every call after the first failure does nothing.
class Fields {
 public:
  explicit Fields(const Value& object);

  template <class T>
  Fields& required(std::string_view key, T& field) {
    const Value* value = find(key);
    if (value == nullptr || value->is_null()) {
      failField(key, "missing");
    } else {
      take(key, *value, field);
    }
    return *this;
  }

  template <class T>
  Fields& optional(std::string_view key, std::optional<T>& field) {
    const Value* value = find(key);
    if (value == nullptr || value->is_null()) {
      if (mOk) field.reset();
    } else {
      T read{};
      if (take(key, *value, read)) field = std::move(read);
    }
    return *this;
  }

  // Keeps the field's current value (its default) when the key is missing or null.
  template <class T>
  Fields& lenient(std::string_view key, T& field) {
    const Value* value = find(key);
    if (value != nullptr && !value->is_null()) take(key, *value, field);
    return *this;
  }

  template <class T>
  Fields& lenient(std::string_view key, std::optional<T>& field) {
    const Value* value = find(key);
    if (value != nullptr && !value->is_null()) {
      T read{};
      if (take(key, *value, read)) field = std::move(read);
    }
    return *this;
  }

  bool ok() const { return mOk; }

 private:
  const Value* find(std::string_view key) const;
  void failField(std::string_view key, std::string reason);

  template <class T>
  bool take(std::string_view key, const Value& value, T& field) {
    if (!mOk) return false;
    T read = field;
    if (!fromJson(value, read)) {
      detail::failInside(key);
      mOk = false;
      return false;
    }
    field = std::move(read);
    return true;
  }

  const Value& mObject;
  bool mOk = true;
};

// Scalar writers.
inline Value toJson(bool value) {
  return value;
}
inline Value toJson(std::int64_t value) {
  return value;
}
inline Value toJson(double value) {
  return value;
}
inline Value toJson(const std::string& value) {
  return value;
}

template <class T>
Value toJson(const std::vector<T>& items) {
  Value list = Value::array();
  for (const T& item : items) list.push_back(toJson(item));
  return list;
}

// Writes the fields of one record in the order they are given; absent optionals are left out.
class Object {
 public:
  template <class T>
  Object& field(std::string_view key, const T& value) {
    mValue[std::string(key)] = toJson(value);
    return *this;
  }

  template <class T>
  Object& field(std::string_view key, const std::optional<T>& value) {
    if (value) mValue[std::string(key)] = toJson(*value);
    return *this;
  }

  // The same, under the names a record's field list reads with: every kind is written alike.
  template <class T>
  Object& required(std::string_view key, const T& value) {
    return field(key, value);
  }
  template <class T>
  Object& optional(std::string_view key, const std::optional<T>& value) {
    return field(key, value);
  }
  template <class T>
  Object& lenient(std::string_view key, const T& value) {
    return field(key, value);
  }

  Value done() { return std::move(mValue); }

 private:
  Value mValue = Value::object();
};

// A record of type T as a field list takes it: T to read into, const T to write from.
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// A record read and written through its one field list (see the top of this file).
template <class T>
bool readFields(const Value& value, T& out) {
  Fields io(value);
  return fields(io, out).ok();
}
template <class T>
Value writeFields(const T& record) {
  Object io;
  return fields(io, record).done();
}

// Decodes a record (or list of records) from a parsed value; nothing on any failure.
template <class T>
std::optional<T> decode(const Value& value, std::string* failure = nullptr) {
  detail::clearFailure();
  T out{};
  if (!fromJson(value, out)) {
    if (failure) *failure = lastFailure();
    return std::nullopt;
  }
  return out;
}

// Lists and objects nest at most this deep in parsed text.
constexpr std::size_t MAX_DEPTH = 256;

// Parses the whole of a JSON text; nothing when it is not JSON (the failure says why). Text
// holding a NUL byte, or lists and objects nested deeper than MAX_DEPTH, is refused, so that
// every value parsed can be copied, compared and written without exhausting the stack.
std::optional<Value> parseValue(std::string_view text, std::string* failure = nullptr);

template <class T>
std::optional<T> parse(std::string_view text, std::string* failure = nullptr) {
  const std::optional<Value> value = parseValue(text, failure);
  if (!value) return std::nullopt;
  return decode<T>(*value, failure);
}

// Compact text of a value: keys in insertion order, numbers in their shortest form, invalid
// UTF-8 replaced rather than thrown.
std::string dump(const Value& value);

template <class T>
std::string encode(const T& record) {
  return dump(toJson(record));
}

}  // namespace marquo::json
