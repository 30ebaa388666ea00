/*
 * Names the record's keys once, in `fields`; reading and writing both go through that list, so a
 * key added there takes effect in both directions.
 */
#include "saver/forecast/forecast_answer.h"

namespace marquo {

template <class Io, json::RecordOf<ForecastAnswer> R>
Io& fields(Io& io, R& record) {
  return io.optional("kind", record.kind)
      .optional("temp", record.temp)
      .required("at", record.at)
      .required("fresh", record.fresh)
      .optional("place", record.place)
      .optional("city", record.city);
}

bool fromJson(const json::Value& value, ForecastAnswer& out) {
  return json::readFields(value, out);
}

json::Value toJson(const ForecastAnswer& answer) {
  return json::writeFields(answer);
}

}  // namespace marquo
