/*
 * Drives offscreen views by hand, with times passed to tick() or a clock the test moves, so no
 * test waits for real time. A Recorder stands as the delegate and keeps the frames and sizes the
 * view reports.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/view/frame_loop.h"
#include "platform/view/offscreen_view.h"

namespace marquo::view {
namespace {

struct Recorder : Delegate {
  void drawableSizeWillChange(View&, int width, int height) override { sizes.emplace_back(width, height); }
  void draw(View&) override { ++frames; }
  std::vector<std::pair<int, int>> sizes;
  int frames = 0;
};

TEST(View, TicksAtMostOnceAFrameIntervalAndOnlyWhenLive) {
  Recorder recorder;
  OffscreenView view(100, 50, 2);
  EXPECT_FALSE(view.tick(0));  // no delegate
  view.delegate = &recorder;
  view.preferredFramesPerSecond = 60;
  struct Beat {
    double at;
    bool draws;
  };
  // At 60 frames a second the interval is about 0.0167 s. A beat exactly one interval after the
  // last draw is due; 1.03 comes 0.013 s after the draw at 1.0167 and is too soon, while 1.04
  // comes 0.023 s after it.
  const Beat beats[] = {{1.0, true}, {1.005, false}, {1.0 + 1.0 / 60, true}, {1.03, false}, {1.04, true}};
  for (const auto& beat : beats) {
    SCOPED_TRACE(beat.at);
    EXPECT_EQ(view.tick(beat.at), beat.draws);
  }
  view.paused = true;
  EXPECT_FALSE(view.tick(5));
  EXPECT_EQ(recorder.frames, 3);
}

TEST(View, TellsTheDelegateOfANewDrawableSize) {
  Recorder recorder;
  OffscreenView view(100, 50, 2);
  view.delegate = &recorder;
  EXPECT_EQ(view.drawableSize(), std::make_pair(200, 100));
  view.frame();
  view.resize(100, 50, 2);  // the same size: nothing to tell
  view.resize(60.25, 50, 1);
  // The size is told during resize(), before any frame, in whole pixels: 60.25 at scale 1 gives
  // 60. The next frame must not tell it again.
  EXPECT_EQ(recorder.sizes, (std::vector<std::pair<int, int>>{{60, 50}}));
  view.frame();
  EXPECT_EQ(recorder.sizes.size(), 1u);
  EXPECT_EQ(recorder.frames, 2);
  EXPECT_FALSE(view.currentDrawable());  // no device yet
}

TEST(View, TheFrameLoopTicksLiveViewsAndForgetsFreedOnes) {
  double now = 0;
  FrameLoop loop(60, [&now] { return now; });
  Recorder recorder;
  auto kept = std::make_shared<OffscreenView>(10, 10, 1);
  auto freed = std::make_shared<OffscreenView>(10, 10, 1);
  kept->delegate = &recorder;
  freed->delegate = &recorder;
  loop.add(kept);
  loop.add(freed);
  EXPECT_EQ(loop.beat(), 2);
  // The loop must not keep a view alive, so dropping the test's pointer is enough to remove it
  // from the next beat.
  freed.reset();
  now += 1.0 / 60;
  EXPECT_EQ(loop.beat(), 1);
  EXPECT_EQ(recorder.frames, 3);
}

}  // namespace
}  // namespace marquo::view
