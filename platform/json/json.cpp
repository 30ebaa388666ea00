#include "platform/json/json.h"

#include <cmath>
#include <limits>

namespace marquo::json {
namespace {

thread_local std::string tFailure;

// Why a text cannot be handed to the JSON reader, or nothing. The reader ends its input at a NUL
// byte (so whatever follows one would go unread) and builds nested values on the stack of every
// later copy, so a NUL anywhere, or lists and objects nested deeper than MAX_DEPTH, are refused
// before it runs. Brackets inside strings do not nest; for text that is not JSON at all the
// reader gives the failure.
std::optional<std::string> refusal(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') return "a NUL byte at offset " + std::to_string(i);
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_DEPTH) {
        return "lists and objects nested deeper than " + std::to_string(MAX_DEPTH) + " levels at offset " +
               std::to_string(i);
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

const std::string& lastFailure() {
  return tFailure;
}

namespace detail {

void fail(std::string reason) {
  tFailure = std::move(reason);
}

void failInside(std::string_view step) {
  // "[2]" joins without a dot, a key joins with one: segments[2].color: missing.
  std::string prefix(step);
  if (!tFailure.empty() && tFailure.front() != '[' && tFailure.front() != ':') prefix += '.';
  tFailure = prefix + tFailure;
}

void clearFailure() {
  tFailure.clear();
}

}  // namespace detail

bool fromJson(const Value& value, bool& out) {
  if (!value.is_boolean()) {
    detail::fail(": expected true or false");
    return false;
  }
  out = value.get<bool>();
  return true;
}

bool fromJson(const Value& value, std::int64_t& out) {
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    out = value.get<std::int64_t>();
    return true;
  }
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      out = static_cast<std::int64_t>(unsignedValue);
      return true;
    }
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    // 2^63 is the first double past the int64 range; the lower bound -2^63 itself is exact.
    if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
        number < 9223372036854775808.0) {
      out = static_cast<std::int64_t>(number);
      return true;
    }
  }
  detail::fail(": expected an integer");
  return false;
}

bool fromJson(const Value& value, double& out) {
  if (!value.is_number()) {
    detail::fail(": expected a number");
    return false;
  }
  out = value.get<double>();
  return true;
}

bool fromJson(const Value& value, std::string& out) {
  if (!value.is_string()) {
    detail::fail(": expected a text");
    return false;
  }
  out = value.get<std::string>();
  return true;
}

Fields::Fields(const Value& object) : mObject(object) {
  if (!object.is_object()) {
    detail::fail(": expected an object");
    mOk = false;
  }
}

const Value* Fields::find(std::string_view key) const {
  if (!mOk) return nullptr;
  const auto it = mObject.find(key);
  return it == mObject.end() ? nullptr : &*it;
}

void Fields::failField(std::string_view key, std::string reason) {
  if (!mOk) return;
  detail::fail(std::string(key) + ": " + std::move(reason));
  mOk = false;
}

std::optional<Value> parseValue(std::string_view text, std::string* failure) {
  if (const std::optional<std::string> why = refusal(text)) {
    if (failure) *failure = "not JSON: " + *why;
    return std::nullopt;
  }
  Value value = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    if (failure) *failure = "not JSON";
    return std::nullopt;
  }
  return value;
}

std::string dump(const Value& value) {
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace marquo::json
