/*
 * Checks the falling columns by sampling frames over time rather than comparing with stored
 * pictures. Instances are grouped by column, 22 slots each, with slot 0 as the head and higher
 * slots further up the trail. The main test repeats the effect's seeded draws to learn each
 * column's trail length, then holds the visible slots to it. The last test reads the per-frame
 * state directly to see how often glyphs change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/colors.h"
#include "engine/content/seeded_random.h"
#include "engine/effects/effects.h"
#include "tests/engine/effects/effect_fixture.h"

namespace marquo {
namespace {

using testing::build;
using testing::canvas;

// The column count rounds up, so 100 px gives 8 columns, while 1300 px divides exactly into 100.
// Height plays no part in it.
TEST(MatrixEffect, TwentyTwoSlotsForEveryColumn) {
  EXPECT_EQ(build(Effects::matrix(), canvas(100, 300)).inst.n, 8 * 22);  // ceil(100 / 13)
  EXPECT_EQ(build(Effects::matrix(), canvas(1300, 700)).inst.n, 100 * 22);
  EXPECT_FALSE(Effects::front().contains("matrix"));
}

TEST(MatrixEffect, ColumnsFallWithBrightHeadsAndFadingTrails) {
  const double w = 260, h = 400;
  const auto built = build(Effects::matrix(), canvas(w, h));
  const int columns = 20;
  ASSERT_EQ(built.inst.n, columns * 22);
  // Seed, draw order and formula must match the effect's own. Each column takes three draws and
  // the second sets the length, so a draw of 0.5 gives 15 cells. The other two are drawn only to
  // keep the sequence in step.
  SeededRandom random = SeededRandom::init(18);
  std::vector<int> trail(columns);
  for (int& length : trail) {
    random.next();
    length = static_cast<int>(8 + 14 * random.next());
    random.next();
  }
  const auto head = Colors::rgb("#E8FFE8"), green = Colors::rgb("#4DFF7A");
  int shown = 0, dark = 0, cells = 0;
  std::vector<bool> longestUsed(columns, false);
  for (double t = 0; t < 60; t += 0.37) {
    const Pre pre = built.inst.pre(t);
    for (int c = 0; c < columns; ++c) {
      double headRow = 0;
      bool haveHead = false;
      // Starts above any alpha so that the first visible slot passes the strictly falling check.
      double lastAlpha = 2;
      for (int g = 0; g < 22; ++g) {
        const int i = 22 * c + g;
        const Float4 xf = built.inst.xf(i, t, &pre);
        const Float4 col = built.inst.col(i, t, &pre);
        const int k = built.inst.kind(i, t, &pre);
        // The range is checked before the kind is used as an index into the anchors; hidden slots
        // report kind 2.
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 2);
        if (xf == HIDE) {
          ASSERT_EQ(col[3], 0);
          ASSERT_EQ(k, 2);
          continue;
        }
        ++shown;
        ASSERT_LT(g, trail[static_cast<std::size_t>(c)]) << "column " << c;
        if (g == trail[static_cast<std::size_t>(c)] - 1) longestUsed[static_cast<std::size_t>(c)] = true;
        const auto kk = static_cast<std::size_t>(k);
        const double x = static_cast<double>(xf[2]) + built.baked.ax[kk];
        const double y = static_cast<double>(xf[3]) + built.baked.ay[kk];
        ASSERT_NEAR(x, 13 * c + 6.5, 1e-3);
        const double row = (y - 6.5) / 13;
        ASSERT_NEAR(row, std::round(row), 1e-3);
        ASSERT_GE(row, 0);
        ASSERT_LE(13 * row, h);
        // The trail hangs above the head, one cell per slot.
        if (!haveHead) {
          // The head itself may be off the board or a slot may be dark, so its row is worked out
          // from the first visible slot. If slot 2 is seen at row 30, the head is at row 32, below
          // this board's last row.
          headRow = std::round(row) + g;
          haveHead = true;
        }
        ASSERT_NEAR(row, headRow - g, 1e-3);
        if (g == 0) {
          ASSERT_EQ(col[3], 1);
          ASSERT_EQ(col[0], head[0]);
        } else {
          ASSERT_EQ(col[1], green[1]);
          ASSERT_LT(col[3], 0.8f);
        }
        ASSERT_LT(col[3], lastAlpha);
        lastAlpha = col[3];
      }
    }
  }
  // Trail cells are sometimes dark: count visible cells against the cells the trails cover.
  for (double t = 0; t < 60; t += 0.37) {
    const Pre pre = built.inst.pre(t);
    for (int c = 0; c < columns; ++c) {
      for (int g = 0; g < trail[static_cast<std::size_t>(c)]; ++g) {
        ++cells;
        if (built.inst.xf(22 * c + g, t, &pre) == HIDE) ++dark;
      }
    }
  }
  EXPECT_GT(shown, 0);
  EXPECT_GT(dark, 0);
  EXPECT_LT(dark, cells);
  // Together with the check that no slot at or past the trail length shows, this pins each length
  // exactly: the last slot of every trail must have been seen at least once.
  for (int c = 0; c < columns; ++c) EXPECT_TRUE(longestUsed[static_cast<std::size_t>(c)]) << c;
}

TEST(MatrixEffect, GlyphsChangeOnlyNowAndThen) {
  const auto built = build(Effects::matrix(), canvas(520, 700));
  // Sampled 0.1 s apart, a visible cell that stays in the same slot keeps its kind nearly always:
  // glyphs change once every 5 s per cell.
  int same = 0, changed = 0;
  for (double t = 0; t < 30; t += 0.1) {
    const Pre a = built.inst.pre(t);
    const Pre b = built.inst.pre(t + 0.01);
    // The two states compared are 0.01 s apart. Slots that are hidden in either, or have moved to
    // another cell between them, are left out, since a different glyph there is no change of the
    // cell. At one change in 5 s about 1 pair in 500 differs, well clear of the 100 to 1 limit.
    for (int i = 0; i < built.inst.n; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      if (a[1][slot] < 0 || b[1][slot] < 0 || a[0][slot] != b[0][slot]) continue;
      (a[1][slot] == b[1][slot] ? same : changed)++;
    }
  }
  EXPECT_GT(same, 100 * changed);
}

}  // namespace
}  // namespace marquo
