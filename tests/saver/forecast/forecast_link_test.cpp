// The weather client inside the link: its weather reaches the engine's options through the
// link's publish, and the look's real-weather switch reaches the client.
#include <gtest/gtest.h>

#include "saver/forecast/forecast.h"
#include "saver/where/where.h"
#include "tests/fakes/event_loop.h"
#include "tests/saver/link/link_fixture.h"
#include "tests/scoped_environment.h"

namespace marquo::testing {
namespace {

// Joins a real Forecast to the link fixture. The two refer to each other, so the order in which
// they are made and destroyed matters.
class NetForecastInTheLink : public LinkFixture {
 protected:
  // This class's members are destroyed before those of the base, so without the reset the link
  // would outlive the forecast it refers to.
  ~NetForecastInTheLink() override { link.reset(); }

  void SetUp() override {
    LinkFixture::SetUp();
    ASSERT_TRUE(weatherService.start());
    environment.set("MARQUO_WEATHER_URL", weatherService.baseAddress() + "/marquo/weather");
    always("POST", "/api/v1/devices/register", 503, "{}");
  }

  Link& makeWithForecast() {
    // Drops the old link first, because the next statement destroys the forecast it was built
    // with.
    link.reset();
    // The callbacks look up `link` when they are called. The client may therefore be built before
    // the link exists, but must not be started until the link has been made.
    forecast = std::make_unique<Forecast>(Forecast::Parts{
        loop, *store, http, [this] { return link->look().realWeather; }, [this] { link->publish(); },
        [this] { return engineTime; }, [this] { return Where::query(*store); }, false,
        "https://weather.marquo.invalid/marquo/weather"});
    link = std::make_unique<Link>(Link::Parts{loop, *store, *vault, http, engine, hub, *forecast, centre,
                                              config(), [] { return "en"; }});
    return *link;
  }

  void awaitWeather(std::size_t answers) {
    ASSERT_TRUE(fakes::spinUntil([&] {
      std::size_t seen = 0;
      for (const std::string& line : logs.messages())
        if (line.starts_with("answer ")) ++seen;
      return seen >= answers;
    }));
  }

  fakes::FakeWebService weatherService{fakes::FakeWebService::Transport::Plain};
  ScopedEnvironment environment;
  double engineTime = 40;
  std::unique_ptr<Forecast> forecast;
};

TEST_F(NetForecastInTheLink, TheWeatherReachesTheEngineOptionsAndTheSwitchStopsIt) {
  weatherService.answer("GET", "/marquo/weather", fakes::Answer(200, R"({"kind":"rain","temp":12.5})"));
  int notified = 0;
  loop::Observation observation = centre.observe(Link::changed(), [&] { ++notified; });
  Link& started = makeWithForecast();
  started.start();
  ASSERT_TRUE(forecast->running());
  awaitWeather(1);
  settle();
  ASSERT_TRUE(engine.options().weather.has_value());
  EXPECT_EQ(engine.options().weather->now, WeatherKind::rain);
  // The change carries the engine's time when the answer was applied, 40 here, and 90 after the
  // switch below.
  EXPECT_EQ(engine.options().weather->since, 40);
  ASSERT_TRUE(engine.options().temp.has_value());
  EXPECT_EQ(engine.options().temp->c, 12.5);
  const int afterAnswer = notified;
  EXPECT_GE(afterAnswer, 3);  // the link's start, the client's start and its answer at least

  SaverLook look = started.look();
  // Works on a copy, so nothing changes until setLook() hands it back. The engine time is moved
  // first, because the fade to clear takes its start from it.
  look.realWeather = false;
  engineTime = 90;
  started.setLook(look);
  EXPECT_GT(notified, afterAnswer);
  EXPECT_EQ(engine.options().weather->now, WeatherKind::clear);
  EXPECT_EQ(engine.options().weather->was, WeatherKind::rain);
  EXPECT_EQ(engine.options().weather->since, 90);
  EXPECT_FALSE(engine.options().temp.has_value());
  // CAP is the longest the client waits between fetches, so a timer left armed would fire within
  // this advance and send a second request.
  loop.advance(Forecast::CAP);
  EXPECT_EQ(weatherService.requests().size(), 1u);

  started.stop();
  EXPECT_FALSE(forecast->running());
}

}  // namespace
}  // namespace marquo::testing
