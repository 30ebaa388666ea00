// Every effect of the catalogue drawn on the board behind (or in front of) a plain text sign,
// through the engine's snapshot: the effect lights dots where the plain sign is dark, it moves
// between two moments, the field effects repaint a wide part of the board, and the effects drawn
// in front of the text cover some of its dots.
#include <gtest/gtest.h>

#include <string>

#include "engine/effects/effects.h"
#include "tests/engine/snapshots/board_shots.h"

namespace marquo::testing {
namespace {

class GpuEffectsOnBoard : public BoardShots {};

// Blue text, so that a dot an effect paints over it shows in its red channel.
constexpr const char* TEXT = "GLOW";
constexpr const char* BLUE = "#3060FF";

struct Case {
  const char* effect;
  bool field;  // paints the whole board in its field pass
};

TEST_F(GpuEffectsOnBoard, EveryEffectLightsTheBoardAndMovesBetweenTwoMoments) {
  const Case cases[] = {
      {"star", false},      {"heart", false},    {"rain", false},   {"snow", false},
      {"fireworks", false}, {"confetti", false}, {"stage", true},   {"eq", false},
      {"aurora", true},     {"marquee", false},  {"matrix", false}, {"sky", false},
  };
  ASSERT_EQ(std::size(cases), Effects::KEYS.size());

  const draw::Bitmap plain = shot(plainBlock("plain", TEXT, "none", BLUE), 12);
  keepPicture(plain, "effect-none");
  const auto dark = [&](int x, int y) { return brightness(plain, x, y) < 30; };
  const auto textCore = [&](int x, int y) { return plain.pixel(x, y)[2] >= 250; };
  const int board = static_cast<int>(W * H);
  ASSERT_GT(litCount(plain, whole(), 200), board / 50) << "the plain sign lights its text";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    const Block block = plainBlock(c.effect, TEXT, c.effect, BLUE);
    const draw::Bitmap first = shot(block, 12), second = shot(block, 13.9);
    keepPicture(first, std::string("effect-") + c.effect + "-12s");
    keepPicture(second, std::string("effect-") + c.effect + "-13.9s");

    // Dots light up (or change colour) where the plain sign shows only unlit dots.
    EXPECT_GT(differing(first, plain, whole(), 40, dark), board / 400);
    // Sprites move and fields flow: two moments 1.9 seconds apart differ, a field over a wide
    // part of the board.
    const int moved = differing(first, second, whole());
    EXPECT_GT(moved, c.field ? board / 100 : board / 4000);

    // Text dots painted over in a warm colour: only an effect drawn in front of the text can
    // do that, because the text's own dots hide what lies behind them.
    int covered = 0;
    for (int y = 0; y < first.height(); ++y)
      for (int x = 0; x < first.width(); ++x)
        if (textCore(x, y) && first.pixel(x, y)[0] >= first.pixel(x, y)[2]) ++covered;
    if (Effects::front().count(c.effect) > 0) {
      EXPECT_GE(covered, 20);
    }
  }
}

}  // namespace
}  // namespace marquo::testing
