/*
 * Converts a pick to and from JSON through one shared field list, so that reading and writing
 * can't drift apart in their keys.
 */
#include "saver/where/where_pick.h"

namespace marquo {

template <class Io, json::RecordOf<WherePick> R>
Io& fields(Io& io, R& record) {
  return io.required("name", record.name).required("lat", record.lat).required("lon", record.lon);
}

bool fromJson(const json::Value& value, WherePick& out) {
  return json::readFields(value, out);
}

json::Value toJson(const WherePick& pick) {
  return json::writeFields(pick);
}

}  // namespace marquo
