#include "platform/loop_qt/qt_loop.h"

#include <atomic>
#include <thread>
#include <vector>

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/qt_application.h"

namespace marquo::loop {
namespace {

// Runs Qt's event loop until `done` says so, or fails after a real-time watchdog, so that a
// broken backend can never hang the suite. The watchdog bounds the test; nothing is timed.
class QtLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::qtApplication(); }

  // True when `finish` was called before the watchdog ran out.
  bool runUntilFinished() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &mEvents, [this] { mEvents.exit(1); });
    watchdog.start(10000);
    return mEvents.exec() == 0;
  }
  void finish() { mEvents.exit(0); }

  QEventLoop mEvents;
};

TEST_F(QtLoopTest, FiresTimersInOrderAndSkipsCancelledOnes) {
  QtLoop loop;
  std::vector<int> order;
  int ticks = 0;
  // Done once both one-shot timers and three ticks have fired, however late the machine runs.
  const auto check = [&] {
    if (ticks == 3 && order.size() == 2) finish();
  };
  Timer cancelled = loop.once(0.01, [&] { order.push_back(99); });
  Timer second = loop.once(0.05, [&] {
    order.push_back(2);
    check();
  });
  Timer first = loop.once(0.02, [&] {
    order.push_back(1);
    check();
  });
  Timer tick;
  tick = loop.repeating(0.01, [&] {
    if (++ticks == 3) tick.cancel();
    check();
  });
  auto gone = std::make_shared<int>(0);
  loop.after(0.005, gone, [&] { order.push_back(98); });
  gone.reset();
  cancelled.cancel();
  const double start = loop.now();

  ASSERT_TRUE(runUntilFinished());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(ticks, 3);
  EXPECT_GT(loop.now(), start);
  EXPECT_GT(loop.wallSeconds(), 1.7e9);
}

// A repeating timer whose next firing its own action sets keeps firing on the new interval, as
// the same timer.
TEST_F(QtLoopTest, ARepeatingTimerFiresOnTheIntervalItsActionSets) {
  QtLoop loop;
  std::vector<double> times;
  Timer tick;
  tick = loop.repeating(5, [&] {
    times.push_back(loop.now());
    tick.setInterval(0.02);
    if (times.size() == 3) finish();
  });
  tick.setInterval(0.01);  // the first firing comes in a hundredth of a second, not in five
  ASSERT_TRUE(runUntilFinished());
  ASSERT_EQ(times.size(), 3U);
  // Never early; how late the machine runs bounds nothing here but the watchdog.
  EXPECT_GE(times[2] - times[1], 0.0195);
  EXPECT_TRUE(tick.active());
}

TEST_F(QtLoopTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadInOrder) {
  QtLoop loop;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<int> order;
  std::atomic<bool> onMain{true};
  std::thread poster([&] {
    for (int i = 0; i < 50; ++i) {
      loop.post([&, i] {
        order.push_back(i);
        onMain = onMain && std::this_thread::get_id() == mainThread;
        if (i == 49) finish();
      });
    }
  });
  poster.join();
  ASSERT_TRUE(runUntilFinished());
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(onMain);
}

}  // namespace
}  // namespace marquo::loop
