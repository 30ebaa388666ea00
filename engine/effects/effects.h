#pragma once
// How an effect is described to the renderer and what the renderer hands it back.
//
// An effect is a record of closures, not an object with state: `kinds` lists the sprite shapes
// it needs (baked once into an atlas by the renderer), `build` turns that atlas into an instance
// program, and the optional `field` fills the uniforms of a full-screen pass drawn before the
// sprites. All random layout is drawn in `build` from fixed seeds; everything that moves is a
// pure function of engine time, so every display and every still shows the same picture for the
// same time.
//
// Geometry is in effect pixels (px): origin at the view's top-left corner, x to the right,
// y downwards; angles are radians, positive clockwise on screen; colours are RGB 0...1 with
// alpha 0...1 that tint white sprites; times are engine seconds.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/weather.h"
#include "engine/effects/baked.h"
#include "engine/effects/sky/sky_day.h"
#include "engine/effects/vectors.h"

namespace marquo {

namespace draw {
class Canvas;
}

// An instance whose transform is HIDE is not drawn in that frame.
inline constexpr Float4 HIDE{0.f, 0.f, 0.f, 0.f};

namespace Effects {

// Where the text is in a frame: keep-out boxes at the previous (`was`) and current (`now`)
// place and the cross-fade between them (0 only `was`, 1 only `now`). Each box is
// (minX, minY, maxX, maxY) as fractions of the canvas; side is +1 or -1.
struct KeepOutBox {
  Double4 box{0, 0, 0, 0};
  double side = 1;
  bool operator==(const KeepOutBox&) const = default;
};
struct KeepOut {
  std::vector<KeepOutBox> was;
  std::vector<KeepOutBox> now;
  double mix = 1;
  bool operator==(const KeepOut&) const = default;
};

// The text band of a frame for the sky gradient: y and size as fractions of the canvas
// height, x and half as fractions of its width, cross-faded between places.
struct Band {
  double y = 0, size = 0, x = 0, half = 0;
  bool operator==(const Band&) const = default;
};

// Where the sign's text lies in the frame being drawn, for the effects that keep clear of it
// (the sky and its weather layer). Each renderer holds one for its view and writes it every
// sky frame before the effect is evaluated; the boxes are absent until the first such frame,
// and the band also in frames whose text has no height. Main thread only.
struct TextRoom {
  std::optional<KeepOut> keepOut;
  std::optional<Band> band;
};

}  // namespace Effects

// The canvas an effect is built for; made by the renderer for each view.
struct Geo {
  double w = 0;                   // canvas width, px
  double h = 0;                   // canvas height, px
  double ar = 0.6;                // area ratio clamp(w*h / 304500, 0.6, 3); particle counts scale with it
  double plane = 1;               // the sign's plane scale (the sky's aeroplane)
  std::optional<WeatherPlan> wx;  // the weather plan; the sky effect only
  Double2 grid{0, 0};             // LED lattice spacing in px: across, between rows
  // Where the text lies, read by the sky's program and field each frame: the renderer's own,
  // which outlives every program built from this canvas. None: no boxes and no band.
  const Effects::TextRoom* room = nullptr;

  bool operator==(const Geo&) const = default;
};

// The local wall clock at engine time 0, given to the sky effect only.
struct Wall {
  double wall0 = 0;  // ms since 1970 shifted by the zone's offset from GMT
  double run = 1;    // wall seconds per engine second

  bool operator==(const Wall&) const = default;
};

// One sprite shape of an effect's atlas. The box (l, t, r, b) surrounds the anchor at (0, 0):
// l and t are at most 0, r and b at least 0. `draw` paints the shape in opaque white, anchor
// at the origin, y downwards, one unit an atlas pixel. It may run on the renderer's bake
// queue, so it touches nothing but the canvas it is given.
struct Kind {
  double l = 0, t = 0, r = 0, b = 0;
  bool soft = false;  // drawn unblurred, after every blurred shape (gradient sprites)
  double sharp = 1;   // factor on the sign's blur for this shape
  std::function<void(draw::Canvas&)> draw;
};

// The per-frame precomputation an instance program may hand to its closures.
using Pre = std::vector<std::vector<double>>;

// An effect's instance program, evaluated for every instance every frame at engine time t.
// The renderer takes the kind from `kind` when present, else from `kindOf`, else 0; every kind
// produced is a valid index into the effect's kinds. The closures are total for 0 <= i < n and
// every t >= 0 and allocate nothing (only `pre` returns fresh arrays, once per frame).
// The transform is (s*cos(a), s*sin(a), tx, ty) with (tx, ty) the kind's cell corner, chosen so
// that the kind's anchor lands on the instance's target point; see Effects::place.
struct Inst {
  using KindAt = std::function<int(int, double, const Pre*)>;
  using VectorAt = std::function<Float4(int, double, const Pre*)>;

  int n = 0;
  std::optional<std::vector<int>> kindOf;
  KindAt kind;                     // empty when the kinds never change
  std::function<Pre(double)> pre;  // empty when there is nothing to precompute
  VectorAt xf;
  VectorAt col;
};

// The uniform block of an effect's full-screen field pass, handed unchanged to the field
// pipeline's vertex and fragment stages (std140: every vec4 on a 16-byte boundary).
// Kinds: 1 stage beams, 2 aurora, 3 sky gradient, 4 snow haze. Unused members are 0.
struct FieldUniforms {
  std::int32_t kind = 0;
  std::int32_t pad = 0;
  std::array<float, 2> size{0.f, 0.f};  // the canvas w, h in px
  Float4 v0{}, v1{};                    // numeric parameters
  Float4 c0{}, c1{}, c2{}, c3{}, c4{};  // colours: RGB with alpha or a weight in the fourth lane

  bool operator==(const FieldUniforms&) const = default;
};
static_assert(sizeof(FieldUniforms) == 128, "the field block is 128 bytes");
static_assert(offsetof(FieldUniforms, size) == 8 && offsetof(FieldUniforms, v0) == 16 &&
                  offsetof(FieldUniforms, c4) == 112,
              "the field block's members sit where the shader reads them");

// What the renderer does for an effect besides drawing its field and sprites.
struct Role {
  // An instance that is a body in the sky (the sun or the moon), reported to the host, and its
  // radius in its sprite's px at scale 1.
  struct Body {
    int instance = 0;
    double radius = 0;
    bool sun = false;
  };

  // Drawn on the local wall clock (given a Wall and a SkyDay), with the sign's weather plan and
  // where the text lies, baked without blur, and with the thermometer beside the text when the
  // sign has a temperature.
  bool skyScene = false;
  // Its layer lights the dots of the board round it (the sky light of fireworks).
  bool lightsBoard = false;
  // Composed in front of the text, at 0.78 of its size.
  bool front = false;
  // Its bodies in the sky, drawn only when the program has every one of them; the first one's
  // light falls on the board while it shows.
  std::vector<Body> bodies;

  static Role inFront() {
    Role role;
    role.front = true;
    return role;
  }
  static Role lightingTheBoard() {
    Role role;
    role.lightsBoard = true;
    return role;
  }
  static Role sky(std::vector<Body> bodies) {
    Role role;
    role.skyScene = true;
    role.bodies = std::move(bodies);
    return role;
  }
};

// One effect.
struct Def {
  std::function<std::vector<Kind>(const Geo&, const std::optional<SkyDay>&)> kinds;
  std::function<Inst(const Geo&, const Baked&, const std::optional<Wall>&, const std::optional<SkyDay>&)>
      build;
  // Empty when the effect has no field pass.
  std::function<FieldUniforms(const Geo&, double, const std::optional<Wall>&, const std::optional<SkyDay>&)>
      field;
  Role role;
};

// The instance program with no instances: n 0 and closures that return HIDE. Effects that
// draw only their field build it, and so does every effect whose atlas is missing cells.
extern const Inst EMPTY;

// fract(sin(x*127.1 + y*311.7 + z*74.7 + 1.3) * 43758.5453): the engine's one hash of three
// small whole numbers to [0, 1), shared by effects, the weather layer and the sound scheduler.
inline double hash3(double x, double y, double z) {
  const double v = std::sin(x * 127.1 + y * 311.7 + z * 74.7 + 1.3) * 43758.5453;
  return v - std::floor(v);
}

// a + (b - a)*t, component by component.
inline Double3 mix3(const Double3& a, const Double3& b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

namespace Effects {

// The catalogue's keys, in catalogue order.
inline constexpr std::array<std::string_view, 12> KEYS{"star",      "heart",    "rain",   "snow",
                                                       "fireworks", "confetti", "stage",  "eq",
                                                       "aurora",    "marquee",  "matrix", "sky"};

// The effects. Each is defined in its own file beside its program.
const Def& star();
const Def& heart();
const Def& rain();
const Def& snow();
const Def& fireworks();
const Def& confetti();
const Def& stage();
const Def& eq();
const Def& aurora();
const Def& marquee();
const Def& matrix();
const Def& sky();

// Each effect's file enters its Def into the catalogue through one static Registration:
//   static const Effects::Registration entry{"star", &Effects::star};
// Keys outside KEYS are refused (and logged), so the catalogue never grows beyond its list.
struct Registration {
  Registration(std::string_view key, const Def& (*make)());
};

// The catalogue: effect key -> Def, built once on first use from the registered effects in
// KEYS order. "none", the empty key and every other key are absent: no effect is drawn.
// Main thread.
const std::map<std::string, Def, std::less<>>& defs();
// The catalogue's effect under `key`; none for "none", the empty key and every unknown key.
const Def* find(std::string_view key);

// The keys of the effects composed in front of the text (Role::front): {"confetti", "marquee"}.
const std::set<std::string, std::less<>>& front();

// The transform that puts the anchor (ax, ay inside the kind's cell) of a sprite turned by
// `angle` and scaled by `scale` on the target point (px, py).
inline Float4 place(double px, double py, double angle, double scale, double ax, double ay) {
  const double c = scale * std::cos(angle);
  const double s = scale * std::sin(angle);
  return {static_cast<float>(c), static_cast<float>(s), static_cast<float>(px - (c * ax - s * ay)),
          static_cast<float>(py - (s * ax + c * ay))};
}

// The unrotated, unscaled transform (1, 0, px - ax, py - ay).
inline Float4 place(double px, double py, double ax, double ay) {
  return {1.f, 0.f, static_cast<float>(px - ax), static_cast<float>(py - ay)};
}

// v wrapped into [-margin, span - margin): v + margin modulo span, minus margin.
inline double wrap(double v, double margin, double span) {
  return v - std::floor((v + margin) / span) * span;
}

// True when the atlas has a cell for each of `kinds` kinds; a failed bake leaves none, and an
// effect must then build EMPTY rather than read missing anchors.
inline bool covers(const Baked& baked, std::size_t kinds) {
  return baked.rects.size() >= kinds && baked.ax.size() >= kinds && baked.ay.size() >= kinds;
}

}  // namespace Effects

}  // namespace marquo
