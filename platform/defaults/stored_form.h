#pragma once
// The JSON form of defaults values in the store's file (the table in store.h).
#include <optional>

#include "platform/defaults/value.h"
#include "platform/json/json.h"

namespace marquo::defaults::StoredForm {

// Nothing when the value holds a number that is not finite (JSON has no form for it).
std::optional<json::Value> encode(const Value& value);
// Nothing when the JSON is in no form of the table (null, a bad data member, an integer
// beyond 64 bits, or such a member anywhere inside a list or dictionary).
std::optional<Value> decode(const json::Value& stored);

}  // namespace marquo::defaults::StoredForm
