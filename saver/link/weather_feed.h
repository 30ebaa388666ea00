#pragma once
// The weather client as the link uses it: the weather it gives the engine, and the calls that
// start, stop and tell it that the real weather was switched on or off. Main thread only.
#include <optional>

#include "engine/content/weather.h"

namespace marquo {

class WeatherFeed {
 public:
  virtual ~WeatherFeed() = default;

  // The weather to draw now (always present: a clear sky when nothing is known).
  virtual WeatherPlan plan() const = 0;
  // The temperature to show, if any.
  virtual std::optional<TempReading> temp() const = 0;
  // Starts and stops its fetching; each does nothing when already in that state.
  virtual void start() = 0;
  virtual void stop() = 0;
  // The look's real-weather switch changed.
  virtual void changed() = 0;
};

}  // namespace marquo
