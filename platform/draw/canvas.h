#pragma once
// The drawing canvas: one abstract interface with two backends, `CairoCanvas` (draws into a
// `Bitmap`) and `RecordingCanvas` (keeps every call, for exact geometry tests).
//
// Contract shared by both backends:
// - User space starts as the bitmap's pixel grid: origin at the top-left corner, x right,
//   y DOWN, one unit a pixel. `translate`, `scale`, `rotate` and `concat` change it for later
//   calls; each applies its transform first (inside) the current one, as in `Affine::then`.
// - The graphics state (transform, clip, alpha, blend, shadow) is saved and restored by
//   `save`/`restore` in pairs; a `restore` without a matching `save` (none open, or a layer
//   opened after it) is ignored, and likewise an `endLayer` without its `beginLayer`.
// - Colours are sRGB, straight alpha (`Color`); the bitmap stores them premultiplied. Blending
//   works on the sRGB-encoded values. Every fill and stroke is anti-aliased.
// - Fills use the non-zero winding rule. Strokes are centred on the path.
// - `clip` intersects the clip with a path (non-zero rule) in the current user space; it only
//   ever shrinks until the `restore` of an enclosing `save`.
// - `alpha` (0...1) multiplies every later drawing; `Blend::Clear` makes later drawing erase
//   what it covers to transparent (its colour does not matter).
// - A shadow, once set, is drawn under every later drawing call: the call's shape is
//   rasterised, its alpha blurred by a Gaussian of standard deviation `blur` / 2 pixels,
//   coloured with the shadow colour and drawn moved by `offset` pixels (device space, y down,
//   not affected by the transform), then the call itself is drawn over it.
// - `beginLayer`/`endLayer` draw a group: calls in between go into a fresh transparent layer
//   with alpha 1, normal blend and no shadow; `endLayer` composites the layer with the layer's
//   alpha and the state's alpha, blend and shadow of the moment `beginLayer` was called.
//   Layers nest and pair like save and restore (a layer also saves the state).
// - Glyph runs carry outlines in their font's text space: y UP, origin at each glyph's
//   position. Drawing text into a y-down canvas therefore flips first: translate to the
//   baseline, `scale(1, -1)`, then `drawGlyphs` (the text layer's line drawing does this).
// - Canvases are used from one thread at a time; different canvases on different threads are
//   independent.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/color.h"
#include "platform/draw/geometry.h"
#include "platform/draw/path.h"

namespace marquo::draw {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class Blend { Normal, Clear };
// Whether a gradient's end colours continue beyond its start and end (pad) or not (none).
enum class Extend { None, Pad };
enum class Interpolation { Smooth, Nearest };

struct StrokeStyle {
  double width = 1;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  double miterLimit = 10;
  bool operator==(const StrokeStyle&) const = default;
};

struct GradientStop {
  double offset = 0;  // 0...1 along the gradient
  Color color;
  bool operator==(const GradientStop&) const = default;
};

struct Gradient {
  std::vector<GradientStop> stops;  // in increasing offset
  Extend extend = Extend::Pad;
  bool operator==(const Gradient&) const = default;
};

struct Shadow {
  Point offset;     // device pixels, y down
  double blur = 0;  // twice the Gaussian's standard deviation, pixels
  Color color{0, 0, 0, 0};
  bool operator==(const Shadow&) const = default;
};

// Where glyph outlines come from: the text layer's fonts implement it. Outlines are in text
// space (y up) at the font's size, with the glyph's origin at (0, 0).
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual Path glyphOutline(std::uint32_t glyph) const = 0;
  // A name for records and logs (the face's PostScript name and size).
  virtual std::string describe() const = 0;
};

struct GlyphRun {
  std::shared_ptr<const GlyphSource> font;
  std::vector<std::uint32_t> glyphs;
  std::vector<Point> positions;  // one a glyph, text space (y up)
  Color color;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  // The size of the target in device pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;

  virtual void save() = 0;
  virtual void restore() = 0;

  virtual void concat(const Affine& transform) = 0;
  void translate(double x, double y) { concat(Affine::translation(x, y)); }
  void scale(double sx, double sy) { concat(Affine::scaling(sx, sy)); }
  void rotate(double radians) { concat(Affine::rotation(radians)); }
  // The current user-to-device transform.
  virtual Affine transform() const = 0;

  virtual void clip(const Path& path) = 0;
  void clipRect(const Rect& rect) {
    Path p;
    p.addRect(rect);
    clip(p);
  }

  virtual void setAlpha(double alpha) = 0;
  virtual void setBlend(Blend blend) = 0;
  // Sets the shadow drawn under later calls; `clearShadow` removes it.
  virtual void setShadow(const Shadow& shadow) = 0;
  void clearShadow() { setShadow(Shadow{}); }

  virtual void fill(const Path& path, const Color& color) = 0;
  virtual void stroke(const Path& path, const Color& color, const StrokeStyle& style) = 0;
  void fillRect(const Rect& rect, const Color& color) {
    Path p;
    p.addRect(rect);
    fill(p, color);
  }
  // Erases a rectangle to transparent, whatever the blend.
  void clearRect(const Rect& rect) {
    save();
    setBlend(Blend::Clear);
    clearShadow();
    fillRect(rect, Color{0, 0, 0, 1});
    restore();
  }

  // Gradients paint the whole clip (clip first to limit them to a shape). A linear gradient
  // runs from `start` to `end`; a radial one from the circle (c0, r0) to the circle (c1, r1).
  virtual void drawLinearGradient(const Gradient& gradient, Point start, Point end) = 0;
  virtual void drawRadialGradient(const Gradient& gradient, Point c0, double r0, Point c1, double r1) = 0;

  // Draws `image` scaled into `destination` (user space; y down, so the image's first row is
  // at the top of the rectangle).
  virtual void drawImage(const Bitmap& image, const Rect& destination,
                         Interpolation interpolation = Interpolation::Smooth) = 0;

  virtual void drawGlyphs(const GlyphRun& run) = 0;

  virtual void beginLayer(double alpha = 1) = 0;
  virtual void endLayer() = 0;
};

}  // namespace marquo::draw
