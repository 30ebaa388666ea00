#pragma once
// The laid-out text of a sign and its drawable pieces.
//
// Every layout (phrases, the saver's own words, the clock, the countdown strip) returns one
// `Laid`: the measured box of its text and two functions of the frame's wall time (milliseconds
// since 1970) that give the `TextSprite`s to draw and a key naming what they draw. The
// renderer rasterises and blurs each sprite once per sprite key and places the `Laid` on the
// board. Coordinates are points with the origin at the top-left of the laid text's box and y
// growing downward. Both types are plain values; the functions keep what they need by value.
// Layout and drawing run on the rendering thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/draw/geometry.h"

namespace marquo {

// One keyed drawable piece of a sign.
struct TextSprite {
  // Two sprites with equal keys draw identical images: the renderer rasterises and blurs a
  // key once and reuses it.
  std::string key;
  // Where `draw` paints, in the `Laid`'s coordinates.
  draw::Rect box;
  // The glow blur in points; a negative value (the layouts use −1) means the geometry's blur.
  double sigma = -1;
  // The opacity factor at an engine time in milliseconds (1000 × the frame's engine seconds);
  // always 1 unless a layout sets it.
  std::function<double(double)> opacity = [](double) { return 1.0; };
  // Paints the sprite; the canvas's user space is the `Laid`'s coordinates (points, y down).
  std::function<void(draw::Canvas&)> draw = [](draw::Canvas&) {};

  // The opacity at engine milliseconds `ms`; 1 when no opacity function is set.
  double opacityAt(double ms) const { return opacity ? opacity(ms) : 1.0; }
};

// The laid-out text of a sign. A default-made `Laid` is the empty one: every number 0, `cx`
// absent, no sprites and the key "" at every moment; a layout with nothing to show returns it.
struct Laid {
  double w = 0;              // width of the laid text
  double h = 0;              // height of the laid text
  double cy = 0;             // y of the text's visual middle, put at the middle of the board
  std::optional<double> cx;  // x centred on the board; absent means w / 2
  double top = 0;            // y of the top of the box (0 for phrases)
  double drawn = 0;          // the size the text is really drawn at
  // The sprites to draw at a wall time in milliseconds since 1970.
  std::function<std::vector<TextSprite>(double)> sprites = [](double) { return std::vector<TextSprite>{}; };
  // Equal at two moments only when the sprites draw the same images there.
  std::function<std::string(double)> key = [](double) { return std::string(); };
  // True when `sprites` and `key` give the same at every moment (a line of phrases): a frame
  // need not ask them again.
  bool fixed = false;

  // The x that is centred on the board.
  double centreX() const { return cx.value_or(w / 2); }
  // The sprites and key at `now`, with absent functions read as the empty layout's.
  std::vector<TextSprite> spritesAt(double now) const {
    return sprites ? sprites(now) : std::vector<TextSprite>{};
  }
  std::string keyAt(double now) const { return key ? key(now) : std::string(); }
};

}  // namespace marquo
