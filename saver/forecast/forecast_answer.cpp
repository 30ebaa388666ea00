#include "saver/forecast/forecast_answer.h"

namespace marquo {

bool fromJson(const json::Value& value, ForecastAnswer& out) {
  return json::Fields(value)
      .optional("kind", out.kind)
      .optional("temp", out.temp)
      .required("at", out.at)
      .required("fresh", out.fresh)
      .optional("place", out.place)
      .optional("city", out.city)
      .ok();
}

json::Value toJson(const ForecastAnswer& answer) {
  return json::Object()
      .field("kind", answer.kind)
      .field("temp", answer.temp)
      .field("at", answer.at)
      .field("fresh", answer.fresh)
      .field("place", answer.place)
      .field("city", answer.city)
      .done();
}

}  // namespace marquo
