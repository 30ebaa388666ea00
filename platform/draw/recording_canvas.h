#pragma once
// A canvas that draws nothing and keeps every call, in order, with the state it was made in,
// so that tests can check geometry exactly. It follows the same state rules as every canvas
// (save/restore pairs, transforms concatenated inside the current one, clearShadow as a
// setShadow of an empty shadow).
#include <string>
#include <vector>

#include "platform/draw/canvas.h"

namespace marquo::draw {

class RecordingCanvas final : public Canvas {
 public:
  enum class Op {
    Save,
    Restore,
    Concat,
    Clip,
    SetAlpha,
    SetBlend,
    SetShadow,
    Fill,
    Stroke,
    LinearGradient,
    RadialGradient,
    Image,
    Glyphs,
    BeginLayer,
    EndLayer
  };

  // One call. Every call has `op` and the `transform` in force when it was made (for Concat:
  // the transform after it); the other fields are set only by the calls named beside them.
  struct Call {
    Op op = Op::Save;
    Affine transform;
    Path path;           // Clip, Fill, Stroke
    Color color;         // Fill, Stroke, Glyphs
    StrokeStyle stroke;  // Stroke
    Affine concat;       // Concat: the transform given
    double alpha = 1;    // SetAlpha, BeginLayer: the value given; every drawing call: the state's alpha
    Blend blend = Blend::Normal;                          // SetBlend; every drawing call: the state's blend
    Shadow shadow;                                        // SetShadow; every drawing call: the state's shadow
    Gradient gradient;                                    // LinearGradient, RadialGradient
    Point start, end;                                     // LinearGradient; RadialGradient: the two centres
    double r0 = 0, r1 = 0;                                // RadialGradient
    Rect rect;                                            // Image: destination
    int imageWidth = 0, imageHeight = 0;                  // Image
    Interpolation interpolation = Interpolation::Smooth;  // Image
    std::string font;                                     // Glyphs: the source's describe()
    std::vector<std::uint32_t> glyphs;                    // Glyphs
    std::vector<Point> positions;                         // Glyphs
  };

  explicit RecordingCanvas(int width = 0, int height = 0) : mWidth(width), mHeight(height) {}

  const std::vector<Call>& calls() const { return mCalls; }
  // The calls of one kind, in order.
  std::vector<Call> calls(Op op) const;
  void clear() { mCalls.clear(); }

  int width() const override { return mWidth; }
  int height() const override { return mHeight; }
  void save() override;
  void restore() override;
  void concat(const Affine& transform) override;
  Affine transform() const override { return mState.transform; }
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
  struct State {
    Affine transform;
    double alpha = 1;
    Blend blend = Blend::Normal;
    Shadow shadow;
  };
  Call& record(Op op);
  Call& recordDrawing(Op op);

  int mWidth;
  int mHeight;
  State mState;
  // Saved states; `layer` marks those saved by beginLayer, so that restore and endLayer pair.
  struct Saved {
    State state;
    bool layer = false;
  };
  std::vector<Saved> mSaved;
  std::vector<Call> mCalls;
};

}  // namespace marquo::draw
