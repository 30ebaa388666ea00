#pragma once
// The key of an effect's atlas and instance program: everything the baked shapes and the
// program depend on. The renderer bakes and builds again only when it changes.
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/weather.h"
#include "engine/effects/sky/sky_day.h"
#include "engine/effects/vectors.h"

namespace marquo {

struct AtlasKey {
  std::string_view effect;  // the effect's catalogue key
  double w = 0;             // the canvas, effect px
  double h = 0;
  double blur = 0;   // the bake's blur, effect px
  double plane = 1;  // the aeroplane's size follows the plane scale, so it is part of every key
  // The sky's day and the zone offset (seconds) it was worked out with; none for other effects.
  std::optional<SkyDay> day;
  double offset = 0;
  // The sky's weather plan and the LED lattice its layer snaps to; none without a plan.
  const WeatherPlan* weather = nullptr;
  Double2 grid{0, 0};

  // "effect|w|h|blur|plane", then with a day "|moon|right", with a plan "|wx|across,between|"
  // and the plan's key, and with a day "|rise|set|offset"; written into `out` in place.
  void writeInto(std::string& out) const;
  std::string text() const;
  // True when `key` is an atlas key of `effect`: the effect's key followed by "|".
  static bool isOf(std::string_view key, std::string_view effect);
};

}  // namespace marquo
