#include "platform/net/address.h"

#include <gtest/gtest.h>

#include "platform/net/headers.h"

namespace marquo::net {
namespace {

TEST(RedactedAddress, DropsUserInformationQueryAndFragment) {
  struct Case {
    const char* address;
    const char* shown;
  };
  const Case cases[] = {
      {"wss://api.example/marquo/hub/sign?access_token=secret", "wss://api.example/marquo/hub/sign"},
      {"https://user:pass@api.example:8443/a/b?x=1#part", "https://api.example:8443/a/b"},
      {"http://127.0.0.1:9/marquo/weather?lat=52.5&lon=13.4", "http://127.0.0.1:9/marquo/weather"},
      {"https://api.example", "https://api.example"},
      {"no address at all", "(invalid address)"},
      {"", "(invalid address)"},
  };
  for (const Case& sample : cases) {
    SCOPED_TRACE(sample.address);
    EXPECT_EQ(redactedAddress(sample.address), sample.shown);
  }
}

TEST(Headers, LookupIgnoresCaseAndGivesTheFirstField) {
  Headers headers{{"Cache-Control", "max-age=600"}, {"cache-control", "no-store"}, {"Expires", "never"}};
  EXPECT_EQ(headers.value("CACHE-control"), "max-age=600");
  EXPECT_EQ(headers.value("expires"), "never");
  EXPECT_FALSE(headers.value("Expire"));
  EXPECT_FALSE(headers.value("Expiress"));
}

}  // namespace
}  // namespace marquo::net
