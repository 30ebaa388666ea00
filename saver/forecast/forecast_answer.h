#pragma once
// The weather client's last answer, kept among the defaults under "weather" as JSON whose keys
// are the field names: {"kind":"rain","temp":12.5,"at":1704067200,"fresh":1704069000,
// "place":"lat=37.6&lon=127.0"}. Absent optional fields are left out when writing and may be
// missing when reading; "at" and "fresh" are required.
#include <optional>
#include <string>

#include "platform/json/json.h"

namespace marquo {

struct ForecastAnswer {
  std::optional<std::string> kind;   // the endpoint's condition name
  std::optional<double> temp;        // degrees Celsius
  double at = 0;                     // when it arrived, seconds since 1970
  double fresh = 0;                  // until when it is fresh, seconds since 1970
  std::optional<std::string> place;  // the query it was fetched for; none without one
  std::optional<std::string> city;   // the endpoint's place name, kept only without a query

  bool operator==(const ForecastAnswer&) const = default;
};

bool fromJson(const json::Value& value, ForecastAnswer& out);
json::Value toJson(const ForecastAnswer& answer);

}  // namespace marquo
