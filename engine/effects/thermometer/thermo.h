#pragma once
// The thermometer beside the sign while the sky shows and a temperature is known: a glass tube
// with a bulb, a mercury column coloured by the temperature, five scale ticks and the value as
// seven-segment digits next to the mercury top. The renderer asks for the sprite every frame;
// its key changes only when the shown value moves by a quarter degree (or the place, unit or
// canvas changes), so the drawing is redone rarely. Main thread, except `draw`, which may run
// wherever the renderer rasterises its text tiles.
#include <array>
#include <string>

#include "engine/content/weather.h"
#include "engine/text/laid.h"
#include "platform/draw/canvas.h"

namespace marquo::Thermo {

// The largest temperature magnitude shown, degrees Celsius. A reading beyond it (or not a
// number at all) comes from a broken feed; it is pinned here before any rounding, so the
// digits never outgrow the sprite's box in either unit (500 C reads 932 F).
inline constexpr double LIMIT = 500;

// The value the thermometer works with: `c` pinned to [-LIMIT, LIMIT], not-a-number as 0.
double pinned(double c);

// The shown temperature in Celsius at engine time `t`: the reading's eased level.
double level(const TempReading& r, double t);

// The text for a value in Celsius, in the reading's unit: U+2212 for a minus, the whole
// number rounded half away from zero, then "°" ("22°", "−3°").
std::string number(const TempReading& r, double c);

// The mercury colour for a value in Celsius, RGB 0...1.
std::array<double, 3> toneAt(double c);

// Where one thermometer is drawn, in points of the sprite's canvas (y down): the tube's axis,
// the vertical span it is given, and the side of the ticks and digits (+1 right, -1 left).
struct Box {
  double cx = 0;
  double top = 0;
  double bottom = 0;
  double side = 1;
};

// Draws the thermometer for value `c` (Celsius) with the digits `text`; `u` is the unit of
// every length, `scale` the device pixels per point (for the shadows' blur).
void draw(draw::Canvas& ctx, double c, const std::string& text, const Box& box, double u, double scale);

// The sprite for a reading at engine time `t` on a W by H canvas (points). `place` is the
// sign's place index (0 left middle, 1 top right, 2 bottom left); `d` the length unit (the LED
// grid step); `sigma` the blur cap; `px` the drawable's pixels per point.
TextSprite sprite(const TempReading& r, double t, int place, double W, double H, double d, double sigma,
                  double px);

}  // namespace marquo::Thermo
