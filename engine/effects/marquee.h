#pragma once
// The marquee's outline walk and its chase, shared by the marquee program and its tests.
#include "engine/effects/vectors.h"

namespace marquo::Effects {

// The point at distance s along the outline of the rounded rectangle at (x, y), w x h, corner
// radius r, measured clockwise on screen from the left end of the top edge. The outline is
// walked in eight pieces (top edge, top-right arc, right edge, ...); a distance past their end,
// which only rounding gives, lands on the start point (x + r, y).
Double2 onRoundRect(double s, double x, double y, double w, double h, double r);

// Whether bulb i of `bulbs` is lit at engine time t. Four chase patterns of 4 s each: one bulb
// in three stepping 9 times a second, alternate bulbs swapping every 0.4 s, the ring filling up
// from bulb 0, and two bulbs in three.
bool marqueeLit(int i, int bulbs, double t);

}  // namespace marquo::Effects
