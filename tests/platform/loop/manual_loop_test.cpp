#include "platform/loop/manual_loop.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/log.h"

namespace marquo::loop {
namespace {

// Each firing notes its name and the loop's time at that moment.
struct Firings {
  std::vector<std::pair<std::string, double>> seen;
  std::function<void()> note(ManualLoop& loop, std::string name) {
    return [this, &loop, name] { seen.emplace_back(name, loop.now()); };
  }
};

using Seen = std::vector<std::pair<std::string, double>>;

TEST(ManualLoop, FiresDueTimersInTimeOrderAtTheirOwnTimes) {
  ManualLoop loop;
  Firings firings;
  Timer late = loop.once(90, firings.note(loop, "late"));
  Timer tick = loop.repeating(60, firings.note(loop, "tick"));
  Timer early = loop.once(15, firings.note(loop, "early"));
  Timer tie = loop.once(60, firings.note(loop, "tie"));  // same time as the tick, set after it

  loop.advance(59.5);
  EXPECT_EQ(firings.seen, (Seen{{"early", 15}}));
  loop.advance(120.5);  // to 180
  EXPECT_EQ(firings.seen,
            (Seen{{"early", 15}, {"tick", 60}, {"tie", 60}, {"late", 90}, {"tick", 120}, {"tick", 180}}));
  EXPECT_DOUBLE_EQ(loop.now(), 180);
  EXPECT_FALSE(late.active());
  EXPECT_TRUE(tick.active());
  EXPECT_EQ(loop.nextDue(), 240);
}

TEST(ManualLoop, TimersSetByActionsFireWithinTheSameSpan) {
  ManualLoop loop;
  Firings firings;
  Timer second;
  Timer first = loop.once(10, [&] {
    firings.note(loop, "first")();
    second = loop.once(5, firings.note(loop, "second"));  // due at 15, inside the span
    loop.post(firings.note(loop, "posted"));              // runs before the next timer
  });
  Timer between = loop.once(12, firings.note(loop, "between"));
  loop.advance(20);
  EXPECT_EQ(firings.seen, (Seen{{"first", 10}, {"posted", 10}, {"between", 12}, {"second", 15}}));
}

// A clock that sets each next firing itself, from inside its action and from outside; a
// one-shot timer is left as it was.
TEST(ManualLoop, ARepeatingTimerFiresOnItsNewIntervalFromWhenItWasSet) {
  ManualLoop loop;
  Firings firings;
  std::vector<double> gaps{0.016, 0.017, 0.5};
  Timer clock;
  clock = loop.repeating(0.01, [&] {
    firings.note(loop, "clock")();
    if (!gaps.empty()) {
      clock.setInterval(gaps.front());
      gaps.erase(gaps.begin());
    }
  });
  Timer once = loop.once(2, firings.note(loop, "once"));
  once.setInterval(0.1);
  loop.advance(0.3);
  loop.advance(0.2);  // to 0.5
  clock.setInterval(0.25);
  loop.advance(0.5);  // to 1
  // The half-second gap set at 0.043 gives way to the quarter set from outside at 0.5.
  ASSERT_EQ(firings.seen.size(), 5U);
  const std::vector<double> times{0.01, 0.026, 0.043, 0.75, 1.0};
  for (std::size_t i = 0; i < times.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(firings.seen[i].first, "clock");
    EXPECT_NEAR(firings.seen[i].second, times[i], 1e-9);
  }
  EXPECT_EQ(loop.armedTimers(), 2U);
  loop.advance(1);  // to 2: the one-shot timer keeps its own time
  EXPECT_EQ(std::count(firings.seen.begin(), firings.seen.end(), std::pair<std::string, double>{"once", 2}),
            1);
}

TEST(ManualLoop, LongWaitsTakeNoTime) {
  // A day's limit, three-hour weather waits and a 15-second ping, as the link's timers are set.
  ManualLoop loop;
  int pings = 0;
  int weather = 0;
  Timer ping = loop.repeating(15, [&] { ++pings; });
  Timer wait = loop.repeating(10800, [&] { ++weather; });
  const double wallStart = loop.wallSeconds();
  loop.advance(86400);
  EXPECT_EQ(pings, 5760);
  EXPECT_EQ(weather, 8);
  EXPECT_DOUBLE_EQ(loop.wallSeconds() - wallStart, 86400);
}

TEST(ManualLoop, ATimerWhoseOwnerIsGoneNeverFires) {
  ManualLoop loop;
  int fired = 0;
  {
    // The owner keeps the handle as a member; going, it takes the timer with it.
    struct Owner {
      Timer tick;
    };
    auto owner = std::make_unique<Owner>();
    owner->tick = loop.repeating(1, [&] { ++fired; });
    loop.advance(2);
    owner.reset();
  }
  // The weak guard: the target is gone before the timer is due.
  auto target = std::make_shared<int>(0);
  Timer guarded = loop.once(5, target, [&] { ++fired; });
  loop.after(5, target, [&] { ++fired; });
  Timer repeatingGuarded = loop.repeating(1, target, [&] { ++fired; });
  loop.advance(0.5);
  target.reset();
  EXPECT_FALSE(guarded.active());
  loop.advance(10);
  EXPECT_EQ(fired, 2);  // the two firings before the owner went
  EXPECT_EQ(loop.armedTimers(), 0u);
}

TEST(ManualLoop, CancellingWorksFromInsideTheTimersOwnAction) {
  ManualLoop loop;
  int fired = 0;
  Timer tick;
  tick = loop.repeating(1, [&] {
    if (++fired == 3) tick.cancel();
  });
  Timer replaced = loop.once(2, [&] { fired += 100; });
  replaced = loop.once(4, [&] { fired += 10; });  // the first one is cancelled by the move
  loop.advance(10);
  EXPECT_EQ(fired, 13);
  EXPECT_FALSE(tick.active());
}

TEST(ManualLoop, AfterFiresOnceWithoutAHandle) {
  ManualLoop loop;
  std::vector<double> times;
  loop.after(1.5, [&] { times.push_back(loop.now()); });
  loop.after(0, [&] { times.push_back(loop.now()); });
  loop.advance(0);
  EXPECT_EQ(times, (std::vector<double>{0}));
  loop.advance(5);
  EXPECT_EQ(times, (std::vector<double>{0, 1.5}));
}

TEST(ManualLoop, WorkPostedFromOtherThreadsRunsInOrderOnTheTestThread) {
  ManualLoop loop;
  std::vector<int> order;
  const std::thread::id testThread = std::this_thread::get_id();
  bool allOnTestThread = true;
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) {
      loop.post([&, i] {
        order.push_back(i);
        allOnTestThread = allOnTestThread && std::this_thread::get_id() == testThread;
      });
    }
  });
  poster.join();
  EXPECT_TRUE(order.empty());
  loop.runPending();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(allOnTestThread);
}

TEST(ManualLoop, RefusesToRunBackwards) {
  ManualLoop loop;
  loop.advance(10);
  log::Capture capture;
  loop.advance(-1);
  EXPECT_DOUBLE_EQ(loop.now(), 10);
  EXPECT_EQ(capture.entries().size(), 1u);
}

TEST(CurrentLoop, InstallationsNest) {
  ManualLoop outer;
  ManualLoop inner;
  EXPECT_FALSE(hasCurrent());
  {
    CurrentLoop useOuter(outer);
    {
      CurrentLoop useInner(inner);
      EXPECT_EQ(&current(), &inner);
    }
    EXPECT_EQ(&current(), &outer);
  }
  EXPECT_FALSE(hasCurrent());
}

}  // namespace
}  // namespace marquo::loop
