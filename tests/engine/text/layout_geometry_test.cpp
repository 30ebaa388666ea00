#include "engine/text/layout_geometry.h"

#include <gtest/gtest.h>

#include "engine/content/samples.h"
#include "tests/engine/text/bundled_resources.h"

namespace marquo {
namespace {

// On a 1920 × 1080 view a block of size 0.6 is 0.6 × 1920 / 2.16 = 533.3 points tall: it slides
// at 8/9 of that, 474.07 points a second, and swings at 16/45 of it, 189.63 points a second.
constexpr double SWING_SPEED = 5120.0 / 27;

Block textBlock(const std::string& text, const std::string& motion) {
  Block block;
  block.segments = {Segment(text, "#FFD60A")};
  block.motion = WireEnum<TextMotion>::read(motion);
  block.effect = EffectKey::Rain;
  return block;
}

Look lookOf(const Block& block, double W, double H) {
  Look look;
  look.block = block;
  look.W = W;
  look.H = H;
  return look;
}

Geometry geometryOf(const Look& look) {
  return Layout::geometry(builtResources(), look, 1.7e12, cal::Calendar("UTC"));
}

TEST(LayoutGeometry, BoardNumbersForViewSizesAndDotCounts) {
  Block empty = textBlock("", "swing");
  empty.segments.clear();
  struct Case {
    double W, H;
    std::int64_t dots;
    double len, pitch;
  } cases[] = {
      {1920, 1080, 3, 1920 / 2.16, 1920 / 2.16 / 91 / 0.866 / 1.075},
      {1080, 1920, 3, 1920 / 2.16, 1920 / 2.16 / 91 / 0.866 / 1.075},
      {300, 300, 1, 300 / 2.16, 300 / 2.16 / 135 / 0.866 / 1.075},
      {1920, 1080, 5, 1920 / 2.16, 1920 / 2.16 / 59 / 0.866 / 1.075},
      {1920, 1080, 7, 1920 / 2.16, 1920 / 2.16 / 91 / 0.866 / 1.075},
      {4000, 500, 2, 500, 500.0 / 111 / 0.866 / 1.075},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " dots " << c.dots);
    Look look = lookOf(empty, c.W, c.H);
    look.dots = c.dots;
    look.fxScale = 2;
    Geometry g = geometryOf(look);
    EXPECT_DOUBLE_EQ(g.len, c.len);
    EXPECT_DOUBLE_EQ(g.size, 0.6 * c.len);
    EXPECT_DOUBLE_EQ(g.pitch, c.pitch);
    EXPECT_DOUBLE_EQ(g.fxUnit, c.len / 375 * 2);
    // Nothing to show: empty text, no blur, standing still.
    EXPECT_EQ(g.laid.key(0), "");
    EXPECT_TRUE(g.laid.sprites(0).empty());
    EXPECT_EQ(g.blur, 0);
    EXPECT_EQ(g.motion, (Motion{0, 1, true}));
  }
  EXPECT_NEAR(Layout::referenceLength(1920, 1080) / 91 / 0.866 / 1.075, 10.4925, 1e-4);

  Look given = lookOf(empty, 1920, 1080);
  given.pitch = 12.5;
  given.motionSpeed = 4;
  Geometry g = geometryOf(given);
  EXPECT_EQ(g.pitch, 12.5);
  EXPECT_EQ(g.motion.dur, 0.25);
}

TEST(LayoutGeometry, BlurIsCappedByPitchAndLength) {
  Geometry big = geometryOf(lookOf(textBlock("Hello", "none"), 1920, 1080));
  EXPECT_DOUBLE_EQ(big.blur, big.pitch / 3 + 2 * big.len / 375);
  EXPECT_NEAR(big.blur, 8.238, 1e-3);
  Block small = textBlock("Hello", "none");
  small.size = 0.05;
  Geometry g = geometryOf(lookOf(small, 1920, 1080));
  EXPECT_DOUBLE_EQ(g.blur, 0.025 * g.laid.drawn);
}

TEST(LayoutGeometry, MotionOfPlainSigns) {
  for (double speed : {1.0, 2.5}) {
    SCOPED_TRACE(speed);
    // Narrower than the view, sliding.
    Look look = lookOf(textBlock("Hi", "slide"), 1920, 1080);
    look.motionSpeed = speed;
    Geometry g = geometryOf(look);
    ASSERT_GT(g.laid.w, 0);
    ASSERT_LT(g.laid.w, 1920);
    EXPECT_EQ(g.motion.amp, 1920);
    EXPECT_NEAR(g.motion.dur, 8.1 / speed, 1e-9);  // twice the width, 3840 points, at 474.07 a second
    EXPECT_FALSE(g.motion.swing);
    EXPECT_FALSE(g.timed);

    // Wider than the view, sliding.
    look = lookOf(textBlock("A long line that is wider than the view", "slide"), 400, 300);
    look.motionSpeed = speed;
    g = geometryOf(look);
    ASSERT_GT(g.laid.w, 400);
    EXPECT_DOUBLE_EQ(g.motion.amp, (400 + g.laid.w) / 2);
    // From one side to the other at 8/9 of the 111.1-point size: 98.77 points a second.
    EXPECT_NEAR(2 * g.motion.amp / g.motion.dur, 8000.0 / 81 * speed, 1e-9);

    // Swinging and fitting.
    look = lookOf(textBlock("Hi", "swing"), 1920, 1080);
    look.motionSpeed = speed;
    g = geometryOf(look);
    EXPECT_DOUBLE_EQ(g.motion.amp, 0.2 * g.laid.w);
    ASSERT_LT(g.motion.amp, 0.9 * SWING_SPEED);  // a short swing takes the least 0.9 s
    EXPECT_NEAR(g.motion.dur, 0.9 / speed, 1e-12);
    EXPECT_TRUE(g.motion.swing);
    // A longer swing that still fits moves at 189.63 points a second.
    look = lookOf(textBlock("Hello", "swing"), 1920, 1080);
    look.motionSpeed = speed;
    g = geometryOf(look);
    ASSERT_LE(g.laid.w, 1920);
    ASSERT_GT(g.motion.amp, 0.9 * SWING_SPEED);
    EXPECT_NEAR(g.motion.amp / g.motion.dur, SWING_SPEED * speed, 1e-9);
  }
}

TEST(LayoutGeometry, TimedSignsTakeTheEightSecondSlide) {
  Block sky = textBlock("Hi", "slide");
  sky.effect = EffectKey::Sky;
  Block clock = textBlock("Hi", "slide");
  clock.clock.on = true;
  Block countdown = textBlock("Hi", "slide");
  countdown.dday = Dday{.on = true,
                        .date = "2030-01-01",
                        .time = 0,
                        .form = "d",
                        .first = false,
                        .color = "#FFFFFF",
                        .arrive = Arrive{}};
  for (const Block& block : {sky, clock, countdown}) {
    Look look = lookOf(block, 1920, 1080);
    look.motionSpeed = 2;
    Geometry g = geometryOf(look);
    EXPECT_TRUE(g.timed);
    ASSERT_GT(g.laid.w, 0);
    ASSERT_LE(g.laid.w, 1920);
    EXPECT_EQ(g.motion, (Motion{1920, 4, false}));
  }
}

TEST(LayoutGeometry, OwnWordsKeepPlainMotionAndShrinkOrSlide) {
  Block own = textBlock("Good morning, everyone", "none");
  own.id = Samples::saverId();
  own.effect = EffectKey::Sky;
  Look look = lookOf(own, 1000, 600);
  Geometry g = geometryOf(look);
  EXPECT_TRUE(g.timed);
  // Too wide at first: shrunk to 90 % of the view and still.
  EXPECT_NEAR(g.laid.w, 0.9 * 1000, 1.0);
  EXPECT_EQ(g.motion, (Motion{0, 1, true}));

  // With a coarse pitch the shrunk size would fall under ten pitches: first size, sliding by
  // the plain rules (not the eight-second timed slide).
  look.pitch = 40;
  g = geometryOf(look);
  EXPECT_DOUBLE_EQ(g.laid.drawn, g.size);
  EXPECT_FALSE(g.motion.swing);
  EXPECT_DOUBLE_EQ(g.motion.amp, (1000 + g.laid.w) / 2);
  // At 8/9 of the 277.8-point size (0.6 × 1000 / 2.16): 246.91 points a second.
  EXPECT_NEAR(2 * g.motion.amp / g.motion.dur, 20000.0 / 81, 1e-9);

  // The line is ten pitches of the shrunk size: a pitch just finer shrinks the words and keeps
  // them still, one just coarser keeps their size and slides them.
  look.pitch = 1;
  const double shrunk = geometryOf(look).laid.drawn;
  ASSERT_LT(shrunk, g.size);
  for (const auto& [pitch, slides] :
       {std::pair{shrunk / 10 * 0.999, false}, std::pair{shrunk / 10 * 1.001, true}}) {
    SCOPED_TRACE(pitch);
    look.pitch = pitch;
    const Geometry at = geometryOf(look);
    EXPECT_DOUBLE_EQ(at.laid.drawn, slides ? at.size : shrunk);
    EXPECT_EQ(at.motion.swing, !slides);
    EXPECT_EQ(at.motion.amp == 0, !slides);
  }

  // "slide" is kept whatever the width.
  own.motion = TextMotion::Slide;
  auto [laid, motion] = Layout::ownWords(builtResources(), lookOf(own, 1000, 600), 300, 10);
  EXPECT_EQ(motion, TextMotion::Slide);
  EXPECT_EQ(laid.drawn, 300);
}

// A motion the layout does not know moves as a slide, by the plain and the timed rules.
TEST(LayoutGeometry, UnknownMotionsSlide) {
  for (const char* text : {"Hi", "A long line that is wider than the view"}) {
    for (const EffectKey effect : {EffectKey::Rain, EffectKey::Sky}) {
      SCOPED_TRACE(std::string(text) + (effect == EffectKey::Sky ? " timed" : " plain"));
      Block unknown = textBlock(text, "bounce");
      unknown.effect = effect;
      Block slide = textBlock(text, "slide");
      slide.effect = effect;
      const Geometry g = geometryOf(lookOf(unknown, 1920, 1080));
      EXPECT_FALSE(g.motion.swing);
      EXPECT_GT(g.motion.amp, 0);
      EXPECT_EQ(g.motion, geometryOf(lookOf(slide, 1920, 1080)).motion);
    }
  }

  // The saver's own words are shrunk to fit as for any motion but "slide", and keep the motion.
  Block own = textBlock("Good morning, everyone", "bounce");
  own.id = Samples::saverId();
  auto [laid, motion] = Layout::ownWords(builtResources(), lookOf(own, 1000, 600), 300, 1);
  EXPECT_EQ(motion, TextMotion::Other);
  EXPECT_LT(laid.drawn, 300);
  const Geometry g = geometryOf(lookOf(own, 1000, 600));
  EXPECT_FALSE(g.motion.swing);
  EXPECT_GT(g.motion.amp, 0);
}

TEST(LayoutGeometry, PhraseKeysNameFaceSizeColoursAndTexts) {
  Block block = textBlock("Hello", "none");
  block.segments.push_back(Segment("!", "#2AA8FF"));
  Laid laid = Layout::phrases(builtResources(), block, 20);
  EXPECT_EQ(laid.key(0), "t|jost|20.0|#FFD60AHello\x01#2AA8FF!");
  EXPECT_EQ(laid.key(5e12), laid.key(0));
  auto sprites = laid.sprites(0);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].key, laid.key(0));
  EXPECT_EQ(sprites[0].sigma, -1);
  EXPECT_EQ(laid.cx, std::nullopt);
  EXPECT_EQ(laid.top, 0);

  Block recoloured = block;
  recoloured.segments[1].color = "#2AA8FE";
  EXPECT_NE(Layout::phrases(builtResources(), recoloured, 20).key(0), laid.key(0));
  Block same = block;
  same.id = "another";
  EXPECT_EQ(Layout::phrases(builtResources(), same, 20).key(0), laid.key(0));
  Block otherFace = block;
  otherFace.font = "brush";
  EXPECT_NE(Layout::phrases(builtResources(), otherFace, 20).key(0), laid.key(0));
  EXPECT_NE(Layout::phrases(builtResources(), block, 20.5).key(0), laid.key(0));
}

TEST(LayoutGeometry, PassSecondsStayFinite) {
  Block none = textBlock("", "slide");
  none.segments.clear();
  EXPECT_EQ(Layout::passSeconds(builtResources(), none, 1920, 1080), 1);
  Block hi = textBlock("Hi", "swing");
  EXPECT_NEAR(Layout::passSeconds(builtResources(), hi, 1920, 1080), 8.1,
              1e-9);  // 3840 points at 474.07 a second
  // A block size of zero or a vanishing one never yields an endless pass.
  for (double blockSize : {0.0, -0.5, 1e-320}) {
    SCOPED_TRACE(blockSize);
    hi.size = blockSize;
    double pass = Layout::passSeconds(builtResources(), hi, 1920, 1080);
    EXPECT_TRUE(std::isfinite(pass));
    Look look = lookOf(hi, 1920, 1080);
    look.block.motion = TextMotion::Slide;
    Geometry g = geometryOf(look);
    EXPECT_TRUE(std::isfinite(g.motion.dur));
    EXPECT_TRUE(std::isfinite(g.motion.amp));
  }
}

}  // namespace
}  // namespace marquo
