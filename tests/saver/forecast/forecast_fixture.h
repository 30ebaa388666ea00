#pragma once
// A weather client against the plain-http loopback weather service ("MARQUO_WEATHER_URL"
// points at it), with a manual loop for its waits, its defaults and the user's home in a
// folder of its own, and the link's side recorded: the real-weather switch, the publishes and
// the engine clock.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cal/user_settings.h"
#include "platform/defaults/store.h"
#include "platform/log/log.h"
#include "platform/loop/manual_loop.h"
#include "platform/net/http_client.h"
#include "saver/forecast/forecast.h"
#include "tests/fakes/fake_web_service.h"
#include "tests/scoped_environment.h"
#include "tests/temporary_folder.h"

namespace marquo::testing {

class ForecastFixture : public ::testing::Test {
 protected:
  static constexpr const char* PATH = "/marquo/weather";

  ForecastFixture();
  void SetUp() override;

  // A new client over the fixture's parts.
  Forecast& make();
  // Scripts the service's next answer.
  void answer(int status, const std::string& body, fakes::FieldList headers = {});
  // Runs the Qt loop until the client has logged as many answers and failures in all.
  void awaitOutcomes(std::size_t count);
  // The client's log lines that start with `prefix`, in order.
  std::vector<std::string> lines(const std::string& prefix) const;
  // Seconds until the client's next cycle; none when no timer is armed.
  std::optional<double> nextWait() const;
  // Stores an answer among the defaults as the client would.
  void storeAnswer(const std::string& json);

  log::Capture logs;
  loop::ManualLoop loop;
  fakes::FakeWebService service{fakes::FakeWebService::Transport::Plain};
  TemporaryFolder folder;
  ScopedEnvironment environment;
  std::unique_ptr<cal::UserOverride> home;
  std::unique_ptr<defaults::Store> store;
  net::HttpClient http{log::Logger("studio.pellwick.marquo.saver", "net")};
  bool realWeather = true;
  int publishes = 0;
  double engineTime = 100;
  bool fahrenheit = false;
  double requestSeconds = Forecast::REQUEST_SECONDS;
  std::string endpoint = "https://weather.marquo.invalid/marquo/weather";
  std::unique_ptr<Forecast> forecast;
};

}  // namespace marquo::testing
