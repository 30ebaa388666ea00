// Stills of signs whose documents, options or sizes carry odd values: every one draws or
// declines to draw, and none crashes, hangs or converts a non-finite number to an integer.
// The conversions are caught by the sanitizer run (tools/sanitize.sh, float-cast-overflow),
// which stops at the first.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/sign_engine.h"
#include "tests/engine/core/sign_engine_fixture.h"

namespace marquo {
namespace {

// Fails each ordered comparison, so a check written as W < 1 lets it through where !(W >= 1)
// catches it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

class GpuOddInput : public EngineTest {
 protected:
  void SetUp() override { makeIt(true); }
  // Puts the block alone in the library and points the source at its id, so the still can show no
  // other block.
  void show(const Block& block) {
    SignContent content;
    content.library.blocks = {block};
    content.source = Source::block(block.id);
    mEngine->setContent(content);
  }
  // Restarts before the snapshot, so the playback position left by the case before cannot leak
  // into this one; many cases ask for the same size and time. The image in the result is empty
  // when the engine declines to draw.
  SignEngine::Snapshot shoot(double W = 96, double H = 54, double scale = 1, double t = 3) {
    mEngine->restart();
    return mEngine->snapshot(W, H, scale, t, SignEngine::Readback::Image);
  }
};

// Nothing is asserted about the pictures: a case passes when shoot() returns, and fails by
// crashing, hanging or stopping the sanitizer.
TEST_F(GpuOddInput, HugeTextSizesDrawWithoutAskingForEnormousTiles) {
  struct Case {
    const char* what;
    std::function<void(Block&)> change;
  };
  // The sizes reach past different limits: 1e6 and 1e9 still fit a 32-bit integer until
  // multiplied, while 1e300 fits no integer type and is beyond the range of a float.
  const std::vector<Case> cases = {
      {"size 0", [](Block& b) { b.size = 0; }},
      {"negative size", [](Block& b) { b.size = -2; }},
      {"huge size", [](Block& b) { b.size = 1e6; }},
      {"enormous size", [](Block& b) { b.size = 1e300; }},
      {"sliding huge size",
       [](Block& b) {
         b.size = 1e6;
         b.motion = TextMotion::Slide;
       }},
      {"swinging tiny size",
       [](Block& b) {
         // Above zero as a double, but 0 once narrowed to a float, so a test for a positive size
         // does not protect a later division.
         b.size = 1e-300;
         b.motion = TextMotion::Swing;
       }},
      {"unknown motion, effect and font",
       [](Block& b) {
         b.motion = WireEnum<TextMotion>::read("?");
         b.effect = WireEnum<EffectKey>::read("?");
         b.font = "?";
       }},
      {"empty text", [](Block& b) { b.segments.clear(); }},
      {"clock",
       [](Block& b) {
         b.clock.on = true;
         b.size = 1e9;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh block for each case keeps the odd values from piling up.
    Block block = stillBlock("odd");
    c.change(block);
    show(block);
    shoot();
  }
}

// A stored document may name a motion, twinkle or effect this engine does not know: it draws
// as the known value it acts as (a slide, no twinkle, no effect) once the fade-in is over.
TEST_F(GpuOddInput, UnknownChoicesDrawAsTheKnownOnesTheyActAs) {
  struct Case {
    const char* what;
    std::function<void(Block&)> unknown;
    std::function<void(Block&)> known;
  };
  const std::vector<Case> cases = {
      {"motion", [](Block& b) { b.motion = WireEnum<TextMotion>::read("bounce"); },
       [](Block& b) { b.motion = TextMotion::Slide; }},
      {"twinkle", [](Block& b) { b.twinkle = WireEnum<Twinkle>::read("glow"); },
       [](Block& b) { b.twinkle = Twinkle::Off; }},
      {"effect", [](Block& b) { b.effect = WireEnum<EffectKey>::read("lava"); },
       [](Block& b) { b.effect = EffectKey::None; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Block unknown = stillBlock("odd");
    c.unknown(unknown);
    show(unknown);
    // Both stills share size, scale and time, and each follows a restart, so the motion is at the
    // same phase and a differing pixel can come only from the choice under test.
    const SignEngine::Snapshot drawn = shoot(320, 180, 1, 5);
    Block known = stillBlock("odd");
    c.known(known);
    show(known);
    const SignEngine::Snapshot expected = shoot(320, 180, 1, 5);
    // The images are dereferenced next, so the test has to stop here if either was not drawn.
    ASSERT_TRUE(drawn.image && expected.image);
    EXPECT_TRUE(*drawn.image == *expected.image);
  }
}

// Runs each change under no effect, rain and sky, since an option such as fxScale or weather may
// matter under one effect and not another. As with the text sizes, returning from shoot() is the
// whole check.
TEST_F(GpuOddInput, ZeroOrNaNScalesAndDeskRowsDrawWithoutNaNPixelCounts) {
  struct Case {
    const char* what;
    std::function<void(SignOptions&)> change;
  };
  const std::vector<Case> cases = {
      {"motion speed 0", [](SignOptions& o) { o.motionSpeed = 0; }},
      {"motion speed NaN", [](SignOptions& o) { o.motionSpeed = NaN; }},
      {"negative motion speed", [](SignOptions& o) { o.motionSpeed = -1; }},
      {"scales NaN",
       [](SignOptions& o) {
         o.clockScale = NaN;
         o.fxScale = NaN;
         o.planeScale = NaN;
       }},
      {"scales 0",
       [](SignOptions& o) {
         o.clockScale = 0;
         o.fxScale = 0;
         o.planeScale = 0;
       }},
      {"huge scales",
       [](SignOptions& o) {
         o.clockScale = 1e9;
         o.fxScale = 1e9;
         o.planeScale = 1e9;
       }},
      {"desk rows 0", [](SignOptions& o) { o.deskRows = 0; }},
      {"desk rows NaN", [](SignOptions& o) { o.deskRows = NaN; }},
      {"even steps",
       [](SignOptions& o) {
         o.evenSteps = true;
         o.dots = 99;
       }},
      {"temperature NaN", [](SignOptions& o) { o.temp = TempReading(NaN); }},
      {"temperature huge",
       [](SignOptions& o) {
         // The reading must be assigned before from and dur are reached through it. With dur at 0,
         // dividing by it gives infinity or NaN.
         o.temp = TempReading(1e12);
         o.temp->from = -1e12;
         o.temp->dur = 0;
       }},
      {"fixed time NaN", [](SignOptions& o) { o.fixedNow = NaN; }},
      {"fixed time huge", [](SignOptions& o) { o.fixedNow = 1e300; }},
      {"place pin out of range", [](SignOptions& o) { o.placePin = 7; }},
      {"unlit NaN", [](SignOptions& o) { o.unlit = NaN; }},
      {"weather change at NaN",
       [](SignOptions& o) { o.weather = WeatherPlan(WeatherKind::rain, WeatherKind::snow, NaN); }},
      {"weather change far ahead",
       [](SignOptions& o) { o.weather = WeatherPlan(WeatherKind::snow, WeatherKind::rain, 1e300); }},
  };
  for (const char* effect : {"none", "rain", "sky"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(effect) + ": " + c.what);
      // Kept so that the options can be put back after the still; otherwise a NaN set by one case
      // would still be there in the next.
      SignOptions saved = mEngine->options();
      setOption(c.change);
      Block block = stillBlock("odd");
      block.effect = WireEnum<EffectKey>::read(effect);
      // Moving text gives the motion speed cases something to act on.
      block.motion = TextMotion::Slide;
      show(block);
      shoot();
      mEngine->setOptions(saved);
    }
  }
}

// Refusal is expected for sizes, scales and times that cannot make a picture; extreme but finite
// requests, such as the time 1e300, must still draw.
TEST_F(GpuOddInput, NaNZeroOrHugeSnapshotSizesAndTimesGiveNothing) {
  show(stillBlock("odd"));
  for (double W : {0.0, -5.0, NaN, 1.0}) {
    SCOPED_TRACE(W);
    const auto shot = shoot(W, 40, 1);
    // Written as a negation so that NaN is checked along with 0 and -5. Width 1 is only required
    // to return.
    if (!(W >= 1)) {
      EXPECT_FALSE(shot.image);
    }
  }
  EXPECT_FALSE(shoot(40, 40, NaN).image);
  EXPECT_FALSE(shoot(40, 40, 0).image);
  // Finite, but 1e18 pixels, so it must be turned down before anything is allocated for it.
  EXPECT_FALSE(shoot(1e9, 1e9, 1).image);
  // A view a pixel tall and thousands wide has more dot columns than a texture holds: it draws
  // as an empty board.
  EXPECT_TRUE(shoot(16000, 1, 1).image);
  for (double t : {NaN, INF, -INF}) EXPECT_FALSE(shoot(40, 30, 1, t).image) << t;
  EXPECT_TRUE(shoot(40, 30, 1, 1e300).image);
  // The same view at an ordinary time draws, so the refusals above are due to the times and not to
  // the size.
  EXPECT_TRUE(shoot(40, 30, 1, 3).image);
}

}  // namespace
}  // namespace marquo
