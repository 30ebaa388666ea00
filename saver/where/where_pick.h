#pragma once
// The city the user picked by hand, as it is kept among the defaults under "city":
// {"name":"Seoul","lat":37.6,"lon":127.0}. All three keys are required when reading.
#include <string>

#include "platform/json/json.h"

namespace marquo {

struct WherePick {
  std::string name;  // the city's name as shown when it was picked
  double lat = 0;    // degrees, to one decimal
  double lon = 0;    // degrees, to one decimal

  bool operator==(const WherePick&) const = default;
};

bool fromJson(const json::Value& value, WherePick& out);
json::Value toJson(const WherePick& pick);

}  // namespace marquo
