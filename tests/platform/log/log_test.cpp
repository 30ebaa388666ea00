#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace marquo::log {
namespace {

TEST(LogCapture, KeepsSubsystemCategoryLevelAndOrder) {
  Capture capture;
  const Logger link("studio.pellwick.marquo.saver", "link");
  link.info("sync done");
  link.error("register failed");
  systemLog("[MarquoEngine] no GPU device");

  const std::vector<Entry> expected = {
      {"studio.pellwick.marquo.saver", "link", Level::Info, "sync done"},
      {"studio.pellwick.marquo.saver", "link", Level::Error, "register failed"},
      {"", "", Level::Info, "[MarquoEngine] no GPU device"},
  };
  EXPECT_EQ(capture.entries(), expected);
}

TEST(LogCapture, NestedCaptureTakesLinesUntilItEnds) {
  Capture outer;
  systemLog("one");
  {
    Capture inner;
    systemLog("two");
    EXPECT_EQ(inner.messages(), std::vector<std::string>{"two"});
  }
  systemLog("three");
  EXPECT_EQ(outer.messages(), (std::vector<std::string>{"one", "three"}));
  outer.clear();
  EXPECT_TRUE(outer.entries().empty());
}

TEST(LogCapture, EndingOutOfOrderLeavesTheNewestLiveCaptureTheSink) {
  auto outer = std::make_unique<Capture>();
  Capture inner;
  outer.reset();  // the older capture ends first
  systemLog("after");
  EXPECT_EQ(inner.messages(), std::vector<std::string>{"after"});
}

TEST(LogCapture, CollectsLinesFromOtherThreads) {
  Capture capture;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([] {
      for (int n = 0; n < 100; ++n) systemLog("Marquo sound: tick");
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.entries().size(), 400u);
}

}  // namespace
}  // namespace marquo::log
