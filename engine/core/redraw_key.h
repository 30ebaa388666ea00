#pragma once
// The redraw key of a frame as a record of what a still picture shows: the engine compares it
// with the last drawn frame's on every frame, which writes no text. Its text (`writeInto`) is the
// renderer's `signature`. Engine's thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/frame_records.h"
#include "engine/text/layout_geometry.h"

namespace marquo {

struct RedrawKey {
  // "" (the picture moves by itself, or there is no geometry), "off" (nothing plays), or a still
  // picture named by the fields below.
  enum class Kind { Moving, Off, Still };

  // What the key reads of the laid text, kept between frames: the laid key of one geometry at a
  // moment and the sprites there. Sprites with the same key draw the same images with the same
  // opacity, so they are asked for again only when the key changes, and a layout whose key and
  // sprites hold at every moment is asked once.
  struct Laid {
    std::uint64_t layout = 0;  // the geometry's layout count; 0 when nothing is held
    std::string key;
    std::vector<TextSprite> sprites;
  };

  Kind kind = Kind::Moving;
  std::uint64_t layout = 0;       // the geometry cache's layout count: the same count, the same key
  std::string laid;               // the laid text's key at the moment
  std::string figure;             // the figure's key, "" without one
  std::int64_t orbit = 0;         // the orbit step
  std::array<double, 2> drift{};  // the drift in whole pixels
  double night = 1;
  SignPlace place;
  bool mirror = false;
  double unlit = 0;
  std::vector<double> opacities;  // the sprites' opacities that are not 1, in order

  // Resolves the key of frame `st` into `into`, whose strings and lists keep their storage: `g` is
  // the frame's geometry (none: moving), `layout` the cache's layout count, H and `scale` the
  // renderer's height in points and pixels a point.
  static void of(const FrameState& st, const Geometry* g, std::uint64_t layout, double H, double scale,
                 Laid& laid, RedrawKey& into);

  // Whether a frame with this key shows what a frame with `last` showed: neither moves, and both
  // are off or both show the same still picture.
  bool sameFrameAs(const RedrawKey& last) const;

  // The key's text into `out`: "" when moving, "off", or for a still picture `geometryKey` (the
  // cached geometry's key), the laid key, the figure's key, the orbit step, the drift pixels
  // "x,y", the night dimming, the place now and was, its alpha and mix, the mirror and the unlit
  // level, each after a "|", and "|o" with each opacity that is not 1.
  void writeInto(std::string& out, const std::string& geometryKey) const;

  bool operator==(const RedrawKey&) const = default;
};

}  // namespace marquo
