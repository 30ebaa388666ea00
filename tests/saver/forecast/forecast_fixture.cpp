/*
 * Wires a Forecast to parts that a test controls and reads its behaviour back through its log
 * lines and its next timer. SetUp() has to run first, since make() uses the store created there;
 * the service is started before its address goes into the environment.
 */
#include "tests/saver/forecast/forecast_fixture.h"

#include "saver/where/where.h"
#include "tests/fakes/event_loop.h"

namespace marquo::testing {

ForecastFixture::ForecastFixture() = default;

void ForecastFixture::SetUp() {
  fakes::ensureApplication();
  ASSERT_TRUE(service.start());
  ASSERT_FALSE(folder.path().empty());
  environment.set("MARQUO_WEATHER_URL", service.baseAddress() + PATH);
  cal::UserSettings settings = cal::UserSettings::fromEnvironment();
  settings.home = folder.path().string();
  home = std::make_unique<cal::UserOverride>(settings);
  store = std::make_unique<defaults::Store>(defaults::Store::atPath(folder.path() / "defaults.json"));
}

Forecast& ForecastFixture::make() {
  // Destroys the old client before the new one is built; assigning alone would leave two clients
  // on the same loop and store for a moment.
  forecast.reset();
  // The lambdas read the fixture's members when called, so a test can change realWeather or
  // engineTime while the client runs. Tests set fahrenheit, endpoint and requestSeconds before
  // make().
  forecast = std::make_unique<Forecast>(
      Forecast::Parts{loop, *store, http, [this] { return realWeather; }, [this] { ++publishes; },
                      [this] { return engineTime; }, [this] { return Where::query(*store); }, fahrenheit,
                      endpoint, requestSeconds});
  return *forecast;
}

void ForecastFixture::answer(int status, const std::string& body, fakes::FieldList headers) {
  service.answer("GET", PATH, fakes::Answer(status, body, std::move(headers)));
}

void ForecastFixture::awaitOutcomes(std::size_t count) {
  // Counts over the whole test, so callers pass a running total: 2 after one answer and one
  // failure.
  ASSERT_TRUE(fakes::spinUntil([&] { return lines("answer ").size() + lines("failed ").size() >= count; }));
}

std::vector<std::string> ForecastFixture::lines(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const log::Entry& entry : logs.entries()) {
    if (entry.category == "weather" && entry.message.starts_with(prefix)) found.push_back(entry.message);
  }
  return found;
}

std::optional<double> ForecastFixture::nextWait() const {
  const std::optional<double> due = loop.nextDue();
  if (!due) return std::nullopt;
  return *due - loop.now();
}

void ForecastFixture::storeAnswer(const std::string& json) {
  ASSERT_TRUE(store->set("weather", defaults::Value(defaults::Data(json.begin(), json.end()))));
}

}  // namespace marquo::testing
