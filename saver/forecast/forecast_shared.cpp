// The process's weather client and the parts it runs on in the plug-in.
#include "engine/core/sign_engine.h"
#include "platform/cal/user_settings.h"
#include "saver/forecast/forecast.h"
#include "saver/link/link.h"
#include "saver/where/where.h"

namespace marquo {

bool Forecast::fahrenheit() {
  static const bool inFahrenheit = fahrenheitRegion(cal::user().region);
  return inFahrenheit;
}

Forecast& Forecast::shared() {
  static net::HttpClient http(log::Logger(Link::module(), "weather"));
  // The link is asked for its look and to publish only once the client runs, that is after
  // the link has been made and started.
  static Forecast forecast(
      Parts{loop::current(), Link::defaults(), http, [] { return Link::shared().look().realWeather; },
            [] { Link::shared().publish(); }, [] { return SignEngine::shared().clock().t; },
            [] { return Where::query(); }, fahrenheit(), MARQUO_WEATHER_ENDPOINT});
  return forecast;
}

}  // namespace marquo
