#include "platform/loop/notification_centre.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace marquo::loop {
namespace {

TEST(NotificationCentre, DeliversSynchronouslyInTheOrderObserved) {
  NotificationCentre centre;
  std::vector<std::string> seen;
  Observation first = centre.observe("MarquoSaverChanged", [&] { seen.push_back("first"); });
  Observation other = centre.observe("Other", [&] { seen.push_back("other"); });
  Observation second = centre.observe("MarquoSaverChanged", [&] { seen.push_back("second"); });

  seen.push_back("before");
  centre.post("MarquoSaverChanged");
  seen.push_back("after");  // the statement after the post sees every delivery done
  EXPECT_EQ(seen, (std::vector<std::string>{"before", "first", "second", "after"}));
}

TEST(NotificationCentre, APostInsideAHandlerIsDeliveredBeforeTheOuterOneGoesOn) {
  NotificationCentre centre;
  std::vector<std::string> seen;
  Observation outer = centre.observe("a", [&] {
    seen.push_back("a1");
    centre.post("b");
    seen.push_back("a1 done");
  });
  Observation inner = centre.observe("b", [&] { seen.push_back("b"); });
  Observation outerSecond = centre.observe("a", [&] { seen.push_back("a2"); });
  centre.post("a");
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b", "a1 done", "a2"}));
}

TEST(NotificationCentre, ObservationsEndWithTheirTokenEvenDuringADelivery) {
  NotificationCentre centre;
  std::vector<std::string> seen;
  std::optional<Observation> victim;
  std::optional<Observation> added;
  Observation remover = centre.observe("n", [&] {
    seen.push_back("remover");
    victim.reset();  // removed before its turn in this delivery
    if (!added) added = centre.observe("n", [&] { seen.push_back("added"); });
  });
  victim = centre.observe("n", [&] { seen.push_back("victim"); });
  Observation self;
  self = centre.observe("n", [&] {
    seen.push_back("self");
    self.remove();
  });

  centre.post("n");
  EXPECT_EQ(seen, (std::vector<std::string>{"remover", "self"}));
  seen.clear();
  centre.post("n");  // the observation added during the first delivery sees the second
  EXPECT_EQ(seen, (std::vector<std::string>{"remover", "added"}));
  EXPECT_FALSE(self.active());
}

TEST(NotificationCentre, ATokenMayOutliveItsCentre) {
  Observation token;
  {
    NotificationCentre centre;
    token = centre.observe("n", [] {});
  }
  EXPECT_FALSE(token.active());
  token.remove();  // nothing to reach: the centre is gone
}

}  // namespace
}  // namespace marquo::loop
