#pragma once
// The sky scene's clock: the local time of day at an engine time, the sun's and moon's shares
// of their arcs and their places on them (bent around the text), how they fade at the horizon,
// the aeroplane's 90-second and the shooting star's 30-second slots, and the light of the
// moment. Made once per build from the canvas, the wall clock and the day facts; every
// function is pure in t and allocates nothing.
#include <array>
#include <optional>

#include "engine/effects/effects.h"

namespace marquo::Effects {

// S(u) = u^2 (3 - 2u) of u clamped to [0, 1].
double smoothstep01(double u);

class SkyClock {
 public:
  // Without a day the sun rises at 06:00 and sets at 18:00 with a moon lit 0.3 on the right;
  // without a wall clock engine time 0 is local noon.
  SkyClock(const Geo& geo, const std::optional<Wall>& wall, const std::optional<SkyDay>& day);

  // Which arc a share is taken of.
  enum class Body { Glow = 0, Sun = 1, Moon = 2 };

  struct Point {
    double x = 0, y = 0;
    double elev = 0;  // height above the horizon as a share of the arc's top, 0...1
  };

  struct Flight {
    bool flies = false;
    double p = 0;    // 0...1 across the canvas during the crossing
    double alt = 0;  // the flight's height, px from the top
    double dir = 1;  // +1 to the right, -1 to the left
  };

  struct Shooter {
    bool on = false;
    double p = 0;  // 0...1 along the streak
    double a = 0;  // where it starts across
    double b = 0;  // where it starts down
  };

  // Local seconds after midnight at engine time t.
  double tod(double t) const;
  // The moon's share of the night since sunset, or the sun's (and glow's) share of the day
  // since sunrise, at `s` seconds after midnight; not clamped.
  double frac(Body which, double s) const;
  // The body's place for a share f of its arc, moved clear of the text: at f = 0.5 it stands
  // at 0.1h, at f = 0 and 1 nine px below the bottom edge.
  Point path(double f) const;
  // 1 at the horizon to 0 from an elevation of 0.45.
  static double fade(double elev);
  // Shown only strictly inside its arc, fading in within the first sliver of it.
  static double horizon(double f);
  Flight flight(double t) const;
  Shooter shooter(double t) const;
  // Whether a plane seen in cloudy weather in t's slot flies above the weather layer.
  static bool coin(double t);
  // The day-phase weights day, dusk, night, dark at local time s.
  std::array<double, 4> light(double s) const;
  // The sun (flag 1) while it is up, else the moon (flag 0) while it is up and lit, with a
  // little slack at both ends of each arc; none otherwise.
  std::optional<Double3> body(double t) const;
  // The sun's share of the day across the canvas, px.
  double sunX(double t) const;
  // The moon's light 0...1 while it is the body up (its lit fraction, fading in as it rises
  // over the first quarter of its height); 0 while the sun is up or no moon is.
  double moonlight(double t) const;

  double w() const { return mW; }
  double h() const { return mH; }
  int polar() const { return mPolar; }
  double moon() const { return mMoon; }
  bool right() const { return mRight; }

 private:
  double mW, mH, mPlane;
  const std::optional<Effects::KeepOut>* mKeepOut;  // the text's boxes, which the sun and moon keep clear of
  double mRise, mSet, mNoon;
  int mPolar;
  double mMoon;
  bool mRight;
  double mDayLen, mNightLen;
  double mBase, mRun;
};

}  // namespace marquo::Effects
