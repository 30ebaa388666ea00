#pragma once
// The canvas that draws into a `Bitmap` with Cairo. Cairo draws in the bitmap's own memory,
// whose bytes are in Cairo's pixel layout while drawing goes on; `flush` and the canvas's end
// put them back as RGBA8 premultiplied, so the bitmap must outlive the canvas and is only read
// after one of those (drawing after a flush carries on). The canvas starts from the bitmap's
// current pixels. Shadows are our own (alpha blur), see canvas.h.
// A bitmap Cairo cannot make a surface for (too large) gives a canvas that draws nothing and
// logs the failure once.
#include <memory>
#include <vector>

#include "platform/draw/canvas.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace marquo::draw {

class CairoCanvas final : public Canvas {
 public:
  explicit CairoCanvas(Bitmap& target);
  ~CairoCanvas() override;
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  // Writes what was drawn so far into the bitmap.
  void flush();

  int width() const override { return mTarget.width(); }
  int height() const override { return mTarget.height(); }
  void save() override;
  void restore() override;
  void concat(const Affine& transform) override;
  Affine transform() const override;
  void clip(const Path& path) override;
  void setAlpha(double alpha) override;
  void setBlend(Blend blend) override;
  void setShadow(const Shadow& shadow) override;
  void fill(const Path& path, const Color& color) override;
  void stroke(const Path& path, const Color& color, const StrokeStyle& style) override;
  void drawLinearGradient(const Gradient& gradient, Point start, Point end) override;
  void drawRadialGradient(const Gradient& gradient, Point c0, double r0, Point c1, double r1) override;
  void drawImage(const Bitmap& image, const Rect& destination, Interpolation interpolation) override;
  void drawGlyphs(const GlyphRun& run) override;
  void beginLayer(double alpha) override;
  void endLayer() override;

 private:
  struct ClipEntry {
    Path path;
    Affine transform;
  };
  struct State {
    double alpha = 1;
    Blend blend = Blend::Normal;
    Shadow shadow;
    std::vector<ClipEntry> clips;
    bool layer = false;     // saved by beginLayer
    double layerAlpha = 1;  // the alpha beginLayer was given
  };
  // Draws one call: its shadow first when a shadow is set, then the call. `draw` renders the
  // call into the context it is given, with the transform already in place, multiplying its
  // colours by the alpha it is given.
  template <typename Draw>
  void paint(Draw&& draw);
  template <typename Draw>
  void paintShadow(Draw& draw);

  // Turns the bitmap's bytes into Cairo's layout before the first drawing after a flush.
  void enterCairoLayout();

  Bitmap& mTarget;
  bool mInCairoLayout = false;
  cairo_surface_t* mSurface = nullptr;
  cairo_t* mContext = nullptr;
  State mState;
  std::vector<State> mSaved;
};

}  // namespace marquo::draw
