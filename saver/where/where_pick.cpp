#include "saver/where/where_pick.h"

namespace marquo {

bool fromJson(const json::Value& value, WherePick& out) {
  return json::Fields(value)
      .required("name", out.name)
      .required("lat", out.lat)
      .required("lon", out.lon)
      .ok();
}

json::Value toJson(const WherePick& pick) {
  return json::Object().field("name", pick.name).field("lat", pick.lat).field("lon", pick.lon).done();
}

}  // namespace marquo
