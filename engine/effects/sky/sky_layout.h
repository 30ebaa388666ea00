#pragma once
// The sky scene's fixed layout for one canvas: its stars and clouds, drawn once from one
// seeded generator, and where each group sits in the sky's instance list.
//
// Instance order: 0 the sun's glow, 1 the sun, 2 the moon (the renderer reports instances 1
// and 2 as the drawn sun and moon), then the stars, the clouds, the clouds' lit undersides,
// the contrail, the plane, the shooting star, then (under a weather plan) the weather layer's
// instances and a second contrail and plane drawn over the weather.
#include <vector>

#include "engine/effects/effects.h"

namespace marquo::Effects {

// The sky's sprite kinds, in kind order.
enum SkyKind : int {
  SUN = 0,
  GLOW = 1,
  MOON = 2,
  STAR = 3,
  CLOUD_BIG = 4,
  CLOUD_SMALL = 5,
  BELLY_BIG = 6,
  BELLY_SMALL = 7,
  PLANE = 8,
  CONTRAIL = 9,
  SHOOTER = 10,
  SKY_KINDS = 11,  // the first weather layer kind, when there is one
};

struct SkyStar {
  double x = 0, y = 0;
  double size = 0;    // twinkle rate, 0.15...0.45
  double phase = 0;   // twinkle phase, radians
  int tint = 0;       // index into the star tints
  double bright = 0;  // 0.45...1
  double late = 0;    // the night weight at which the star comes out; dim stars come out later
};

struct SkyCloud {
  double x0 = 0;     // x at engine time 0, before the wrap
  double speed = 0;  // px per second, rightwards
  double y = 0;      // its row before it is moved clear of the text
  int kind = CLOUD_BIG;
};

struct SkyLayout {
  std::vector<SkyStar> stars;
  std::vector<SkyCloud> clouds;

  // The seeded layout for a canvas: max(1, round(70 ar)) stars and max(2, round(3 min(ar, 1.5)))
  // clouds from one generator seeded with 13, each star's seven draws then each cloud's two.
  static SkyLayout make(const Geo& geo);

  int n() const { return static_cast<int>(stars.size()); }
  int d() const { return static_cast<int>(clouds.size()); }
  int firstStar() const { return 3; }
  int firstCloud() const { return n() + 3; }
  int firstBelly() const { return n() + d() + 3; }
  int contrail() const { return n() + 2 * d() + 3; }
  int plane() const { return n() + 2 * d() + 4; }
  int shooter() const { return n() + 2 * d() + 5; }
  // The first instance after the sky's own: the weather layer's first, or the end.
  int own() const { return n() + 2 * d() + 6; }
};

}  // namespace marquo::Effects
