#include "saver/forecast/forecast.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>

#include "saver/where/where.h"
#include "tests/fakes/event_loop.h"
#include "tests/saver/forecast/forecast_fixture.h"

namespace marquo::testing {
namespace {

using NetForecast = ForecastFixture;

constexpr const char* FAIR = R"({"kind":"fair","temp":21.5,"place":"Seoul, KR"})";

TEST_F(NetForecast, AsksForThePickedCityWhateverTheLocale) {
  ASSERT_TRUE(Where::setPick(*store, Where::Pick{"Zürich", 47.4, 8.5}));
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not generated";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 21.5);
  ASSERT_STREQ(probe, "21,5");  // the switch really happened
  answer(200, FAIR);
  make().start();
  awaitOutcomes(1);
  std::setlocale(LC_ALL, before.c_str());
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests()[0].method, "GET");
  EXPECT_EQ(service.requests()[0].path, PATH);
  EXPECT_EQ(service.requests()[0].query, "lat=47.4&lon=8.5");
  EXPECT_EQ(lines("fetch "),
            (std::vector<std::string>{"fetch " + service.baseAddress() + PATH + "?lat=47.4&lon=8.5"}));
  EXPECT_EQ(lines("answer "), (std::vector<std::string>{"answer kind=fair temp=21.5 fresh=1800s"}));
  // The answer belongs to that place, and no place name is kept for a query.
  ASSERT_TRUE(forecast->last().has_value());
  EXPECT_EQ(forecast->last()->place, "lat=47.4&lon=8.5");
  EXPECT_FALSE(forecast->last()->city.has_value());
}

TEST_F(NetForecast, AsksWithoutAQueryWhenNoPlaceIsKnownAndForTheFixOtherwise) {
  answer(200, FAIR);
  make().start();
  awaitOutcomes(1);
  EXPECT_EQ(service.requests().back().query, "");
  EXPECT_EQ(forecast->last()->city, "Seoul, KR");

  const std::filesystem::path file = folder.path() / "Library/Application Support/Marquo/location.json";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << R"({"lat":-0.0,"lon":127.0})";
  // The cached answer belongs to no place, so the fix makes it invisible and due.
  EXPECT_FALSE(forecast->last().has_value());
  answer(200, FAIR);
  forecast->changed();
  awaitOutcomes(2);
  EXPECT_EQ(service.requests().back().query, "lat=-0.0&lon=127.0");
}

TEST_F(NetForecast, FetchesAgainAfterExactlyTheFreshness) {
  answer(200, R"({"kind":"rain","temp":12})", {{"Cache-Control", "max-age=7200"}});
  make().start();
  awaitOutcomes(1);
  EXPECT_EQ(nextWait(), 7200);
  loop.advance(7199);
  EXPECT_EQ(lines("fetch ").size(), 1u);
  answer(200, R"({"kind":"rain","temp":12})", {{"Expires", "Mon, 01 Jan 2024 05:00:00 GMT"}});
  loop.advance(1);
  EXPECT_EQ(lines("fetch ").size(), 2u);
  awaitOutcomes(2);
  // Asked at 02:00, fresh until 05:00.
  EXPECT_EQ(nextWait(), 10800);
  EXPECT_EQ(service.requests().size(), 2u);
}

TEST_F(NetForecast, AFailedFetchIsRetriedAfterFiveMinutes) {
  struct Case {
    const char* name;
    fakes::Answer answer;
    std::string reason;
    WeatherKind shown;
  };
  // The first comes 30 minutes after the answer, each further one 5 minutes later.
  const Case cases[] = {
      {"404", fakes::Answer(404, "{}"), "status 404", WeatherKind::snow},
      {"503 with a kind", fakes::Answer(503, R"({"kind":"rain"})"), "status 503", WeatherKind::snow},
      {"bad JSON", fakes::Answer(200, "{kind:rain"), "kind=null", WeatherKind::snow},
      {"empty object", fakes::Answer(200, "{}"), "kind=null", WeatherKind::snow},
      {"kind not a string", fakes::Answer(200, R"({"kind":3})"), "kind=null", WeatherKind::snow},
      {"an array", fakes::Answer(200, R"([{"kind":"rain"}])"), "kind=null", WeatherKind::snow},
      {"no body, an hour after the answer", fakes::Answer(200, ""), "kind=null", WeatherKind::clear},
  };
  // A usable answer first, which each failure must leave in place.
  answer(200, R"({"kind":"snow","temp":-3})");
  make().start();
  awaitOutcomes(1);
  const std::optional<Forecast::Answer> kept = forecast->last();
  ASSERT_TRUE(kept.has_value());
  std::size_t outcomes = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.answer("GET", PATH, c.answer);
    loop.advance(*nextWait());
    awaitOutcomes(++outcomes);
    EXPECT_EQ(lines("failed ").back(), "failed " + c.reason + " → retry in 300s");
    EXPECT_EQ(nextWait(), Forecast::RETRY);
    EXPECT_EQ(forecast->last(), kept);
    EXPECT_EQ(forecast->plan().now, c.shown);  // shown while younger than an hour
  }
}

TEST_F(NetForecast, ARequestThatTimesOutIsRetried) {
  requestSeconds = 0.2;
  service.answer("GET", PATH, fakes::Answer::delayed(std::chrono::seconds(3), 200, R"({"kind":"rain"})"));
  make().start();
  awaitOutcomes(1);
  ASSERT_EQ(lines("failed ").size(), 1u);
  EXPECT_TRUE(lines("failed ")[0].ends_with(" → retry in 300s")) << lines("failed ")[0];
  EXPECT_EQ(nextWait(), Forecast::RETRY);
  EXPECT_FALSE(forecast->last().has_value());
  EXPECT_EQ(forecast->plan().now, WeatherKind::clear);
}

TEST_F(NetForecast, AnAnswerCrossFadesTheSkyAndEasesTheTemperature) {
  fahrenheit = true;
  answer(200, FAIR);
  make().start();
  EXPECT_EQ(lines("applied "), (std::vector<std::string>{"applied clear temp=none"}));
  WeatherPlan steady(WeatherKind::clear, WeatherKind::clear, -1000000);
  steady.cap = true;
  EXPECT_EQ(forecast->plan(), steady);
  engineTime = 250;
  awaitOutcomes(1);
  EXPECT_EQ(lines("applied ").back(), "applied partly temp=21.5");
  WeatherPlan partly(WeatherKind::partly, WeatherKind::clear, 250);
  partly.cap = true;
  EXPECT_EQ(forecast->plan(), partly);
  ASSERT_TRUE(forecast->temp().has_value());
  EXPECT_EQ(forecast->temp()->c, 21.5);
  EXPECT_FALSE(forecast->temp()->from.has_value());  // nothing was shown before
  EXPECT_EQ(forecast->temp()->dur, 8);
  EXPECT_TRUE(forecast->temp()->fahrenheit);
  EXPECT_EQ(publishes, 2);

  // 21.5 to 25.5 at engine second 1000, the same kind: the plan stays, the reading eases.
  answer(200, R"({"kind":"partlycloudy","temp":25.5})");
  engineTime = 1000;
  loop.advance(1800);
  awaitOutcomes(2);
  EXPECT_EQ(forecast->plan(), partly);
  ASSERT_TRUE(forecast->temp().has_value());
  EXPECT_EQ(forecast->temp()->from, 21.5);
  EXPECT_EQ(forecast->temp()->at, 1000);
  EXPECT_EQ(forecast->temp()->level(1004), 23.5);  // halfway through the 8-second ease
  const TempReading easing = *forecast->temp();

  // The same value again leaves the running ease alone.
  answer(200, R"({"kind":"fair","temp":25.5})");
  engineTime = 1002;
  loop.advance(1800);
  awaitOutcomes(3);
  EXPECT_EQ(forecast->temp(), easing);

  // A new value mid-ease starts from what shows at that moment.
  answer(200, R"({"kind":"rain"})");
  engineTime = 1004;
  loop.advance(1800);
  awaitOutcomes(4);
  EXPECT_EQ(lines("applied ").back(), "applied rain temp=none");
  EXPECT_FALSE(forecast->temp().has_value());
  EXPECT_EQ(forecast->plan().was, WeatherKind::partly);
  EXPECT_EQ(forecast->plan().since, 1004);
}

TEST_F(NetForecast, AnUnknownKindShowsClear) {
  answer(200, R"({"kind":"hail","temp":5})");
  make().start();
  awaitOutcomes(1);
  EXPECT_EQ(forecast->plan().now, WeatherKind::clear);
  EXPECT_EQ(lines("applied ").back(), "applied clear temp=5.0");
}

TEST_F(NetForecast, RealWeatherOffSendsNothingAndFadesToClear) {
  answer(200, R"({"kind":"rain","temp":12})");
  make().start();
  awaitOutcomes(1);
  realWeather = false;
  engineTime = 500;
  forecast->changed();
  EXPECT_EQ(lines("applied ").back(), "applied off → clear temp=none");
  EXPECT_EQ(lines("off: ").size(), 1u);
  EXPECT_EQ(forecast->plan().now, WeatherKind::clear);
  EXPECT_EQ(forecast->plan().was, WeatherKind::rain);
  EXPECT_EQ(forecast->plan().since, 500);
  EXPECT_FALSE(forecast->temp().has_value());
  EXPECT_FALSE(nextWait().has_value());
  loop.advance(86400);
  EXPECT_EQ(service.requests().size(), 1u);

  // Off from the start: nothing at all is asked.
  make().start();
  loop.advance(86400);
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(lines("fetch ").size(), 1u);
}

TEST_F(NetForecast, AStartWithinTheFreshnessShowsTheCacheAtOnceAndAsksNothing) {
  storeAnswer(R"({"kind":"snow","temp":-2,"at":1704066000,"fresh":1704069000})");  // 20 min old
  make().start();
  WeatherPlan snow(WeatherKind::snow, WeatherKind::snow, -1000000);
  snow.cap = true;
  EXPECT_EQ(forecast->plan(), snow);
  EXPECT_EQ(forecast->temp(), [] {
    TempReading reading(-2);
    return reading;
  }());
  EXPECT_TRUE(lines("fetch ").empty());
  EXPECT_EQ(nextWait(), 1800);

  // A stored freshness far beyond what any answer gets still waits no longer than CAP.
  storeAnswer(R"({"kind":"snow","at":1704066000,"fresh":1804069000})");
  make().start();
  EXPECT_EQ(nextWait(), Forecast::CAP);
}

// After a restart between one and three hours after an answer, the answer is too old to show
// but still "fresh": it must be asked for again at once, not after its freshness runs out.
TEST_F(NetForecast, RegressionAnAnswerTooOldToShowIsFetchedAtOnce) {
  storeAnswer(R"({"kind":"rain","temp":9,"at":1704061800,"fresh":1704072600})");  // 90 min old, 90 to go
  answer(200, R"({"kind":"cloudy","temp":8})");
  make().start();
  EXPECT_EQ(lines("applied ").front(), "applied clear temp=none");
  EXPECT_EQ(lines("fetch ").size(), 1u);
  awaitOutcomes(1);
  EXPECT_EQ(forecast->plan().now, WeatherKind::cloudy);
  EXPECT_EQ(forecast->temp()->c, 8);
}

TEST_F(NetForecast, AnAnswerArrivingAfterStopChangesNothing) {
  service.answer("GET", PATH,
                 fakes::Answer::delayed(std::chrono::milliseconds(300), 200, R"({"kind":"rain"})"));
  make().start();
  ASSERT_EQ(lines("fetch ").size(), 1u);
  forecast->stop();
  const int published = publishes;
  ASSERT_TRUE(fakes::spinUntil([&] { return service.requests().size() == 1; }));
  // A later answer sent on the same client, answered after the first, shows it has come.
  service.answer("GET", "/probe", fakes::Answer::delayed(std::chrono::milliseconds(900), 200, "{}"));
  bool probed = false;
  http.send({net::Method::Get, service.baseAddress() + "/probe", {}, {}, 10, std::nullopt},
            [&](net::Completion) { probed = true; });
  ASSERT_TRUE(fakes::spinUntil([&] { return probed; }));
  EXPECT_TRUE(lines("answer ").empty());
  EXPECT_FALSE(forecast->last().has_value());
  EXPECT_FALSE(nextWait().has_value());
  EXPECT_EQ(publishes, published);
}

TEST_F(NetForecast, TheAddressComesFromTheEnvironmentTheDefaultsOrTheBuildInThatOrder) {
  make();
  EXPECT_EQ(forecast->url("lat=1.0&lon=2.0"), service.baseAddress() + PATH + "?lat=1.0&lon=2.0");
  ASSERT_TRUE(store->set("weatherURL", defaults::Value(std::string("http://127.0.0.1:9/w"))));
  EXPECT_EQ(forecast->url(std::nullopt), service.baseAddress() + PATH);  // the environment first
  environment.set("MARQUO_WEATHER_URL", std::nullopt);
  EXPECT_EQ(forecast->url(std::nullopt), "http://127.0.0.1:9/w");
  ASSERT_TRUE(store->remove("weatherURL"));
  EXPECT_EQ(forecast->url("q=1"), "https://weather.marquo.invalid/marquo/weather?q=1");
  // The built-in address is https only; other texts must be web addresses.
  endpoint = "http://weather.marquo.invalid/marquo/weather";
  make();
  EXPECT_FALSE(forecast->url(std::nullopt).has_value());
  for (const char* given :
       {"", "ftp://host/w", "file:///etc/passwd", "weather", "https://", "http://h/w?x=1"}) {
    SCOPED_TRACE(given);
    environment.set("MARQUO_WEATHER_URL", std::string(given));
    EXPECT_FALSE(forecast->url(std::nullopt).has_value());
  }
  // With no usable address nothing is sent, and the cycle retries.
  forecast->start();
  EXPECT_EQ(lines("failed "), (std::vector<std::string>{"failed no usable weather address → retry in 300s"}));
  EXPECT_EQ(nextWait(), Forecast::RETRY);
}

TEST_F(NetForecast, IpCityNamesTheEndpointsPlaceForTheInternetAddress) {
  std::vector<std::optional<std::string>> heard;
  auto record = [&](std::optional<std::string> city) { heard.push_back(std::move(city)); };
  make();
  // Asked of the endpoint, without a query, whatever the status; nothing cached.
  service.answer("GET", PATH, fakes::Answer(503, R"({"place":"Busan, KR"})"));
  forecast->ipCity(record);
  ASSERT_TRUE(fakes::spinUntil([&] { return heard.size() == 1; }));
  EXPECT_EQ(heard[0], "Busan, KR");
  EXPECT_EQ(service.requests().back().query, "");
  EXPECT_FALSE(forecast->last().has_value());
  service.answer("GET", PATH, fakes::Answer(200, R"({"place":7})"));
  forecast->ipCity(record);
  ASSERT_TRUE(fakes::spinUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard[1], std::nullopt);
  // From the cached answer, at once.
  storeAnswer(R"({"kind":"rain","at":1704067000,"fresh":1704069000,"city":"Seoul, KR"})");
  forecast->ipCity(record);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[2], "Seoul, KR");
  // A picked city and no cached name: none, at once.
  ASSERT_TRUE(Where::setPick(*store, Where::Pick{"Seoul", 37.6, 127.0}));
  forecast->ipCity(record);
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[3], std::nullopt);
  EXPECT_EQ(service.requests().size(), 2u);
}

}  // namespace
}  // namespace marquo::testing
