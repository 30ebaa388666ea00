// The atlas and tile keys: their texts, and that every input changes them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/atlas_key.h"
#include "engine/core/tile_key.h"

namespace marquo {
namespace {

TEST(AtlasKeyText, ListsTheEffectsInputsInOrder) {
  AtlasKey star;
  star.effect = "star";
  star.w = 800;
  star.h = 450;
  star.blur = 2.5;
  // With neither a day nor weather set, the text ends at the plane scale, which is written even at
  // its default of 1.
  EXPECT_EQ(star.text(), "star|800.0|450.0|2.5|1.0");

  const WeatherPlan plan(WeatherKind::rain, std::nullopt, -1000000);
  // The key keeps a pointer to the plan, not a copy, so the plan has to live until the last call
  // of text().
  const AtlasKey sky{
      .effect = "sky",
      .w = 640,
      .h = 360,
      .blur = 0,
      .plane = 2.2,
      .day = SkyDay{.rise = 21600, .set = 64800, .noon = 43200, .polar = 0, .moon = 0.5, .right = false},
      .offset = 3600,
      .weather = &plan,
      .grid = {12, 10}};
  // The noon and polar fields set above have no place in the text, so changing them alone keeps
  // the same atlas key. The plan's own key goes in whole, with its bars.
  EXPECT_EQ(sky.text(),
            "sky|640.0|360.0|0.0|2.2|0.5|false|wx|12.0,10.0|" + plan.key() + "|21600.0|64800.0|3600.0");
  EXPECT_TRUE(AtlasKey::isOf(sky.text(), "sky"));
  // The name must be followed by a bar: "sk" is a mere prefix of "sky", and a bare "sky" has no
  // bar at all.
  EXPECT_FALSE(AtlasKey::isOf(sky.text(), "sk"));
  EXPECT_FALSE(AtlasKey::isOf("sky", "sky"));
}

TEST(AtlasKeyText, EveryInputChangesTheKey) {
  const WeatherPlan rain(WeatherKind::rain, std::nullopt, -1000000);
  const WeatherPlan snow(WeatherKind::snow, std::nullopt, -1000000);
  // The base has both a day and a plan, because several changes below write through the optional
  // day. Each new value must also differ from the one here or in a default SkyDay.
  const AtlasKey base{.effect = "sky",
                      .w = 640,
                      .h = 360,
                      .blur = 1,
                      .plane = 1,
                      .day = SkyDay{},
                      .offset = 0,
                      .weather = &rain,
                      .grid = {12, 10}};
  struct Change {
    const char* what;
    std::function<void(AtlasKey&)> apply;
  };
  const Change changes[] = {
      {"effect", [](AtlasKey& k) { k.effect = "snow"; }},
      {"width", [](AtlasKey& k) { k.w = 641; }},
      {"height", [](AtlasKey& k) { k.h = 361; }},
      {"blur", [](AtlasKey& k) { k.blur = 2; }},
      {"plane", [](AtlasKey& k) { k.plane = 2.2; }},
      {"moon", [](AtlasKey& k) { k.day->moon = 0.7; }},
      {"lit limb", [](AtlasKey& k) { k.day->right = false; }},
      {"sunrise", [](AtlasKey& k) { k.day->rise = 20000; }},
      {"sunset", [](AtlasKey& k) { k.day->set = 70000; }},
      {"no day", [](AtlasKey& k) { k.day.reset(); }},
      {"zone offset", [](AtlasKey& k) { k.offset = 3600; }},
      {"plan", [&snow](AtlasKey& k) { k.weather = &snow; }},
      {"no plan", [](AtlasKey& k) { k.weather = nullptr; }},
      {"lattice across", [](AtlasKey& k) { k.grid[0] = 13; }},
      {"lattice rows", [](AtlasKey& k) { k.grid[1] = 11; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // A fresh copy for each change keeps them apart; otherwise the day removed by one would be
    // missing for the next.
    AtlasKey changed = base;
    change.apply(changed);
    EXPECT_NE(changed.text(), base.text());
  }
}

TEST(TileKeyText, IsTheSpritesKeyAndTheSigma) {
  EXPECT_EQ((TileKey{"t|A", 1.5}).text(), "t|A|1.5");
  EXPECT_NE((TileKey{"t|A", 1.5}).text(), (TileKey{"t|A", 2}).text());
  EXPECT_NE((TileKey{"t|A", 1.5}).text(), (TileKey{"t|B", 1.5}).text());
  // Longer old contents show that writeInto replaces the string instead of appending or leaving a
  // tail.
  std::string kept(200, 'x');
  (TileKey{"t|A", 0}).writeInto(kept);
  EXPECT_EQ(kept, "t|A|0.0");
}

}  // namespace
}  // namespace marquo
