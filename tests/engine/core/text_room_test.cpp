// Where the text lies for the sky: its keep-out boxes and band at each place.
#include "engine/core/text_room.h"

#include <gtest/gtest.h>

namespace marquo {
namespace {

TEST(TextRoom, KeepOutBoxesAtEachPlace) {
  Effects::TextRoom room;
  Laid laid;
  laid.w = 200;
  laid.h = 100;
  laid.cy = 50;
  const double edge = 35, blur = 5, u = 4, m = 35, v = 0.276 * 500;
  struct Case {
    std::int64_t place;
    Double4 text;
    double side;
    Double4 thermo;
  };
  // Text boxes before growing: centre (400, 200)-(600, 300); bottom right sized 0.7 / 0.7.
  const Case cases[] = {
      {0, {400, 200, 600, 300}, -1, {m + 3.6 * u - 7 * u, (500 - v) / 2 - 7 * u, 0, 0}},
      {1,
       {1000 - edge - 200, 500 - edge - 100, 1000 - edge, 500 - edge},
       -1,
       {1000 - m - 3.6 * u - 42.2 * u, m - 7 * u, 0, 0}},
      {2, {edge, edge, edge + 200, edge + 100}, 1, {m + 3.6 * u - 7 * u, 500 - m - v - 7 * u, 0, 0}},
  };
  auto grown = [&](Double4 b) {
    return Double4{(b[0] - blur) / 1000, (b[1] - blur) / 500, (b[2] + blur) / 1000, (b[3] + blur) / 500};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    const SignPlace place{c.place, c.place, 1, 1};
    room = textRoomOf(laid, place, 1000, 500, edge, 0, blur, std::nullopt, Mirror::none);
    ASSERT_TRUE(room.keepOut);
    ASSERT_EQ(room.keepOut->now.size(), 1u);
    EXPECT_EQ(room.keepOut->now, room.keepOut->was);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(room.keepOut->now[0].box[k], grown(c.text)[k], 1e-12);
    EXPECT_EQ(room.keepOut->now[0].side, c.side);

    // With a thermometer its box comes first, on the side it is drawn; mirrored with the sky.
    for (bool mirrored : {false, true}) {
      room = textRoomOf(laid, place, 1000, 500, edge, 0, blur, u, mirrored ? Mirror::mirrored : Mirror::none);
      ASSERT_EQ(room.keepOut->now.size(), 2u);
      const Double4 box = room.keepOut->now[0].box;
      double x0 = c.thermo[0];
      if (mirrored) x0 = 1000 - x0 - 49.2 * u;
      EXPECT_NEAR(box[0], (x0 - blur) / 1000, 1e-12) << "mirrored " << mirrored;
      EXPECT_NEAR(box[2], (x0 + 49.2 * u + blur) / 1000, 1e-12);
      EXPECT_NEAR(box[1], (c.thermo[1] - blur) / 500, 1e-12);
      EXPECT_EQ(room.keepOut->now[0].side, c.place == 1 ? 1 : -1);
    }
  }

  // A cross-fade from the centre to the top left: both lists, the mix, and the band between.
  room = textRoomOf(laid, SignPlace{2, 0, 0.5, 0.25}, 1000, 500, edge, 0, blur, std::nullopt, Mirror::none);
  EXPECT_EQ(room.keepOut->mix, 0.25);
  EXPECT_NEAR(room.keepOut->was[0].box[0], grown({400, 200, 600, 300})[0] - 0, 0.2);
  ASSERT_TRUE(room.band);
  EXPECT_NEAR(room.band->size, 1 + (0.7 - 1) * 0.25, 1e-12);
  laid.h = 0;
  room = textRoomOf(laid, SignPlace{}, 1000, 500, edge, 0, blur, std::nullopt, Mirror::none);
  EXPECT_FALSE(room.band);
  EXPECT_TRUE(room.keepOut);
}

}  // namespace
}  // namespace marquo
