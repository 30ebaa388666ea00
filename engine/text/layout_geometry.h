#pragma once
// The sign's geometry: the one entry from the engine into the layout. Given the look of a
// frame, its wall time and calendar, `Layout::geometry` gives the board's reference length, the
// text size, the LED dot pitch, the glow blur, the marquee motion and the laid-out text, choosing
// the countdown strip, the clock, the saver's own words or plain phrases. Stateless; runs on the
// rendering thread.
#include <string>
#include <utility>

#include "engine/text/laid.h"
#include "engine/text/look.h"
#include "engine/text/resources.h"
#include "platform/cal/calendar.h"

namespace marquo {

// The marquee motion of the text.
struct Motion {
  double amp = 0;     // the largest horizontal offset, points
  double dur = 1;     // seconds of one slide pass, or of one swing from one side to the other
  bool swing = true;  // true swings back and forth, false slides across

  bool operator==(const Motion&) const = default;
};

// The sign's layout for a look.
struct Geometry {
  double len = 0;    // the board's reference length: min(max(W, H) / 2.16, min(W, H))
  double size = 0;   // the text size: block size × len
  double pitch = 0;  // the LED dot pitch
  double blur = 0;   // the glow blur of the text
  Motion motion;
  Laid laid;
  bool timed = false;  // follows the time: a countdown, a clock, or a sign over the "sky" effect
  double fxUnit = 0;   // the effects' unit: len / 375 × fxScale
  double planeScale = 1;
};

namespace Layout {

// The geometry of `look` at the wall time `now` (milliseconds since 1970) in the calendar, laid
// out in the fonts and words of `resources` (the engine's).
Geometry geometry(const Resources& resources, const Look& look, double now, const cal::Calendar& cal);

// Seconds one sliding pass of the block's text takes in a view of W × H points, at motion
// speed 1; 1 when the block shows no text or its size gives no finite pass.
double passSeconds(const Resources& resources, const Block& block, double W, double H);

// A plain text sign laid as one line at `size` points.
Laid phrases(const Resources& resources, const Block& block, double size);

// The saver's own words at `size` points, with the motion to use in place of the block's.
std::pair<Laid, TextMotion> ownWords(const Resources& resources, const Look& look, double size, double pitch);

// The board's reference length of a W × H view.
double referenceLength(double W, double H);

}  // namespace Layout
}  // namespace marquo
