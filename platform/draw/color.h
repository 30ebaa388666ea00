#pragma once
// A colour of the drawing layer: sRGB components and alpha in 0...1, not premultiplied.
// Canvases blend on the sRGB-encoded values, so a colour drawn opaque lands in the bitmap as
// exactly its own bytes.
namespace marquo::draw {

struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  bool operator==(const Color&) const = default;
};

}  // namespace marquo::draw
