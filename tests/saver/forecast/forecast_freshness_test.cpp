/*
 * Checks two pure rules of the client: how long an answer's headers keep it fresh, and which
 * regions read Fahrenheit. Both are static calls, so neither a service nor a loop is needed.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "saver/forecast/forecast.h"

namespace marquo {
namespace {

constexpr double NOW = 1704067200;  // Mon, 01 Jan 2024 00:00:00 GMT

TEST(ForecastFreshness, ComesFromMaxAgeElseExpiresWithinItsBounds) {
  struct Case {
    const char* name;
    net::Headers headers;
    double seconds;
  };
  // Results stay between 1800 and 10800 seconds: 600 is raised to the lower bound and 86400 cut to
  // the upper one. Expires counts from NOW, so 01:23:20 gives 3600 + 1380 + 20 = 5000. It is used
  // where max-age has no number, and a date that can't be read falls back to 1800.
  const Case cases[] = {
      {"short max-age", net::Headers{{"Cache-Control", "max-age=600"}}, 1800},
      {"max-age", net::Headers{{"Cache-Control", "max-age=7200"}}, 7200},
      {"long max-age", net::Headers{{"Cache-Control", "max-age=86400"}}, 10800},
      {"among other directives", net::Headers{{"Cache-Control", "public, max-age=3600, must-revalidate"}},
       3600},
      {"header name in any case", net::Headers{{"cache-control", "max-age=7200"}}, 7200},
      {"max-age before Expires",
       net::Headers{{"Cache-Control", "max-age=2000"}, {"Expires", "Mon, 01 Jan 2024 02:30:00 GMT"}}, 2000},
      {"letters after max-age",
       net::Headers{{"Cache-Control", "max-age=abc"}, {"Expires", "Mon, 01 Jan 2024 01:23:20 GMT"}}, 5000},
      {"MAX-AGE is not max-age", net::Headers{{"Cache-Control", "MAX-AGE=7200"}}, 1800},
      {"Expires", net::Headers{{"Expires", "Mon, 01 Jan 2024 02:00:00 GMT"}}, 7200},
      {"Expires far ahead", net::Headers{{"Expires", "Tue, 02 Jan 2024 00:00:00 GMT"}}, 10800},
      {"Expires in the past", net::Headers{{"Expires", "Sun, 31 Dec 2023 23:00:00 GMT"}}, 1800},
      {"Expires in another form", net::Headers{{"Expires", "2024-01-01T02:00:00Z"}}, 1800},
      {"Expires in another zone", net::Headers{{"Expires", "Mon, 01 Jan 2024 02:00:00 PST"}}, 1800},
      {"Expires with no such day", net::Headers{{"Expires", "Mon, 32 Jan 2024 02:00:00 GMT"}}, 1800},
      {"Expires with a German month", net::Headers{{"Expires", "Mo., 01 Dez. 2024 02:00:00 GMT"}}, 1800},
      {"neither", net::Headers{}, 1800},
  };
  // The HTTP date is read the same whatever the process locale says.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // A locale-aware date parser could accept the German month under de_DE. That date lies eleven
  // months ahead, so reading it would give 10800 instead of 1800.
  for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale << " is not generated";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + ": " + c.name);
      EXPECT_EQ(Forecast::freshness(c.headers, NOW), c.seconds);
    }
  }
  std::setlocale(LC_ALL, before.c_str());
}

TEST(ForecastFreshness, FahrenheitBelongsToItsRegions) {
  for (const char* region : {"US", "BS", "BZ", "KY", "PW", "LR", "FM", "MH"}) {
    SCOPED_TRACE(region);
    EXPECT_TRUE(Forecast::fahrenheitRegion(region));
  }
  // The match is exact: lower case, the three-letter code and an empty region all count as not
  // Fahrenheit.
  for (const char* region : {"", "GB", "DE", "KR", "us", "USA"}) {
    SCOPED_TRACE(region);
    EXPECT_FALSE(Forecast::fahrenheitRegion(region));
  }
}

}  // namespace
}  // namespace marquo
