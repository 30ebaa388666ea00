#pragma once
// A weather client whose weather the test sets, recording what the link asked of it.
#include <optional>
#include <string>
#include <vector>

#include "saver/link/weather_feed.h"

namespace marquo::testing {

class FixedWeather final : public WeatherFeed {
 public:
  WeatherPlan plan() const override { return weather; }
  std::optional<TempReading> temp() const override { return temperature; }
  void start() override { ++starts; }
  void stop() override { ++stops; }
  void changed() override { events.push_back("changed"); }

  WeatherPlan weather;
  std::optional<TempReading> temperature;
  int starts = 0;
  int stops = 0;
  std::vector<std::string> events;
};

}  // namespace marquo::testing
