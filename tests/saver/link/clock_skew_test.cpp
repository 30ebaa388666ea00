/*
 * Checks the estimate of the service clock's offset from the local one, in milliseconds: service
 * time minus the midpoint between sending and receiving.
 */
#include "saver/link/clock_skew.h"

#include <gtest/gtest.h>

namespace marquo::ClockSkew {
namespace {

TEST(ClockSkew, TakesTheMiddleOfTheRoundTripUnlessASlowOneWouldReplaceAKnownOffset) {
  struct Case {
    const char* name;
    std::optional<double> known;
    double serviceNow, sent, received;
    double expected;
  };
  // In the first row the midpoint of 1,000 and 1,200 is 1,100, and 10,500 - 1,100 = 9,400. At
  // 1,499 ms, 3,000 - 1,749.5 = 1,250.5 still replaces the 5; one millisecond more and the 5
  // stays.
  const Case cases[] = {
      {"first offset, quick", std::nullopt, 10'500, 1'000, 1'200, 9'400},
      {"first offset, slow round trip still sets it", std::nullopt, 10'000, 1'000, 4'000, 7'500},
      {"known offset, quick answer replaces it", 5.0, 2'100, 1'000, 1'200, 1'000},
      {"known offset, 1499 ms replaces it", 5.0, 3'000, 1'000, 2'499, 1'250.5},
      {"known offset, 1500 ms keeps it", 5.0, 3'000, 1'000, 2'500, 5},
      {"known offset, 9 s keeps it", -42.0, 3'000, 1'000, 10'000, -42},
      {"service behind the local clock", std::nullopt, 500, 1'000, 1'000, -500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> skew = next(c.known, c.serviceNow, c.sent, c.received);
    ASSERT_TRUE(skew.has_value());
    EXPECT_DOUBLE_EQ(*skew, c.expected);
  }
}

}  // namespace
}  // namespace marquo::ClockSkew
