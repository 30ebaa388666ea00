// The saver surfaces' frame clock on a manual loop: each surface draws on its own clock, one
// frame an interval, none missed or drawn twice, and the loop wakes only when a frame is due.
#include "saver/view/frame_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/loop/manual_loop.h"

namespace marquo {
namespace {

// A surface that draws nothing; its frames are counted by the delegate.
class Surface final : public view::View {
 public:
  double width() const override { return 100; }
  double height() const override { return 50; }
  std::pair<int, int> drawableSize() const override { return {200, 100}; }
  std::optional<double> windowScale() const override { return 2; }
  std::shared_ptr<gpu::Texture> currentDrawable() override { return nullptr; }
  void present(const std::shared_ptr<gpu::Texture>&) override {}
};

// Notes each frame: which surface, at the loop's time.
class Frames final : public view::Delegate {
 public:
  explicit Frames(loop::ManualLoop& loop) : mLoop(loop) {}
  void drawableSizeWillChange(view::View&, int, int) override {}
  void draw(view::View& view) override { times[names.at(&view)].push_back(mLoop.now()); }

  std::shared_ptr<Surface> make(const std::string& name, int rate = 60) {
    auto surface = std::make_shared<Surface>();
    surface->delegate = this;
    surface->preferredFramesPerSecond = rate;
    names[surface.get()] = name;
    return surface;
  }

  std::map<const view::View*, std::string> names;
  std::map<std::string, std::vector<double>> times;

 private:
  loop::ManualLoop& mLoop;
};

// Every frame one interval after the one before it, none missed, none twice. The first frame
// comes on the loop's next turn, a millisecond after the surface was added, and the clock
// goes on from the moment it was added: the gaps are counted from the second frame on.
void expectSteady(const std::vector<double>& times, double interval) {
  for (std::size_t i = 2; i < times.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(times[i] - times[i - 1], interval, 1e-9);
  }
}

// Moves the loop to its next timer; true when some surface drew there.
bool wakeOnce(loop::ManualLoop& loop, const Frames& frames) {
  std::size_t before = 0, after = 0;
  for (const auto& [name, times] : frames.times) before += times.size();
  const auto due = loop.nextDue();
  if (!due) return false;
  loop.advance(*due - loop.now());
  for (const auto& [name, times] : frames.times) after += times.size();
  return after > before;
}

TEST(FrameClock, SurfacesDrawSixtyFramesASecondEachOnOneSharedWakeUp) {
  loop::ManualLoop loop;
  Frames frames(loop);
  FrameClock clock(loop);
  const auto left = frames.make("left"), right = frames.make("right");
  clock.add(left);
  clock.add(right);
  clock.add(left);  // again: keeps its clock

  // Every wake-up of the loop draws: none is spent on a frame that is not due.
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(wakeOnce(loop, frames)) << i;
  EXPECT_EQ(loop.armedTimers(), 1U);
  EXPECT_EQ(frames.times["left"].size(), 120U);
  EXPECT_EQ(frames.times["left"], frames.times["right"]);
  expectSteady(frames.times["left"], 1.0 / 60);
  EXPECT_LE(frames.times["left"].front(), 0.001);

  // A long span on the manual loop draws the same frames as waking frame by frame.
  loop.advance(0.5 / 60);
  frames.times.clear();
  loop.advance(1);
  EXPECT_EQ(frames.times["left"].size(), 60U);
  expectSteady(frames.times["left"], 1.0 / 60);
}

TEST(FrameClock, ASurfaceThatJoinsDrawsOnTheRunningBeatAndOneThatLeavesStops) {
  loop::ManualLoop loop;
  Frames frames(loop);
  FrameClock clock(loop);
  const auto left = frames.make("left"), right = frames.make("right");
  clock.add(left);
  loop.advance(0.504);
  clock.add(right);
  loop.advance(0.5);
  // The newcomer's first frame is the running surface's next one; from then on they share
  // every frame.
  const auto& leftTimes = frames.times["left"];
  const auto& rightTimes = frames.times["right"];
  ASSERT_FALSE(rightTimes.empty());
  EXPECT_GT(rightTimes.front(), 0.504);
  EXPECT_LT(rightTimes.front(), 0.504 + 1.0 / 60);
  EXPECT_EQ(std::vector<double>(leftTimes.end() - static_cast<long>(rightTimes.size()), leftTimes.end()),
            rightTimes);
  expectSteady(leftTimes, 1.0 / 60);

  clock.remove(*left);
  const std::size_t leftDrawn = leftTimes.size();
  loop.advance(0.5);
  EXPECT_EQ(leftTimes.size(), leftDrawn);
  expectSteady(rightTimes, 1.0 / 60);
  EXPECT_EQ(clock.size(), 1U);

  // With the last one gone the loop has nothing armed; a surface put back draws again at once.
  clock.remove(*right);
  EXPECT_EQ(loop.armedTimers(), 0U);
  clock.add(left);
  const double back = loop.now();
  loop.advance(0.1);
  ASSERT_GT(leftTimes.size(), leftDrawn);
  EXPECT_LE(leftTimes[leftDrawn] - back, 0.0011);
}

TEST(FrameClock, SurfacesAtOtherRatesKeepTheirOwnClocksOnOneTimer) {
  loop::ManualLoop loop;
  Frames frames(loop);
  FrameClock clock(loop);
  const auto screen = frames.make("screen", 60), slow = frames.make("slow", 30);
  clock.add(screen);
  loop.advance(0.01);
  clock.add(slow);  // off the screen's beat: a clock of its own
  loop.advance(1.98);
  EXPECT_EQ(loop.armedTimers(), 1U);
  EXPECT_EQ(frames.times["screen"].size(), 120U);
  EXPECT_EQ(frames.times["slow"].size(), 60U);
  expectSteady(frames.times["screen"], 1.0 / 60);
  expectSteady(frames.times["slow"], 1.0 / 30);
}

TEST(FrameClock, APausedSurfaceDrawsNothingAndResumesOnItsClock) {
  loop::ManualLoop loop;
  Frames frames(loop);
  FrameClock clock(loop);
  const auto surface = frames.make("screen");
  clock.add(surface);
  loop.advance(0.1);
  surface->paused = true;
  const std::size_t drawn = frames.times["screen"].size();
  loop.advance(0.5);
  EXPECT_EQ(frames.times["screen"].size(), drawn);
  surface->paused = false;
  loop.advance(0.5);
  const auto& times = frames.times["screen"];
  ASSERT_GT(times.size(), drawn + 1);
  // Still on the clock it started on.
  const double frames60 = (times.back() - times[1]) * 60;
  EXPECT_NEAR(frames60, std::round(frames60), 1e-6);
}

TEST(FrameClock, ASurfaceItsOwnerFreedIsDroppedAndTheTimerEndsWithTheLast) {
  loop::ManualLoop loop;
  Frames frames(loop);
  FrameClock clock(loop);
  auto surface = frames.make("screen");
  clock.add(surface);
  loop.advance(0.05);
  surface.reset();
  EXPECT_EQ(clock.size(), 0U);
  loop.advance(0.05);
  EXPECT_EQ(loop.armedTimers(), 0U);
}

}  // namespace
}  // namespace marquo
