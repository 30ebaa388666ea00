/*
 * Turns canvas calls into a list of records stamped with the state in force. Each call makes its
 * record through one of two helpers, the second of which adds alpha, blend and shadow for drawing,
 * and then fills in its own fields. Plain saves and layers share one stack, whose entries are
 * flagged so that each kind of ending pops only its own kind.
 */
#include "platform/draw/recording_canvas.h"

namespace marquo::draw {

std::vector<RecordingCanvas::Call> RecordingCanvas::calls(Op op) const {
  std::vector<Call> out;
  for (const Call& call : mCalls) {
    if (call.op == op) out.push_back(call);
  }
  return out;
}

// The reference points into mCalls and holds only until the next call is recorded, so callers fill
// it in at once.
RecordingCanvas::Call& RecordingCanvas::record(Op op) {
  Call& call = mCalls.emplace_back();
  call.op = op;
  call.transform = mState.transform;
  return call;
}

RecordingCanvas::Call& RecordingCanvas::recordDrawing(Op op) {
  Call& call = record(op);
  call.alpha = mState.alpha;
  call.blend = mState.blend;
  call.shadow = mState.shadow;
  return call;
}

void RecordingCanvas::save() {
  record(Op::Save);
  mSaved.push_back({.state = mState, .layer = false});
}

void RecordingCanvas::restore() {
  // An unmatched restore, or one that would cross an open layer, changes nothing and leaves no
  // record.
  if (mSaved.empty() || mSaved.back().layer) return;
  mState = mSaved.back().state;
  mSaved.pop_back();
  record(Op::Restore);
}

void RecordingCanvas::concat(const Affine& transform) {
  // The state changes first, so the record holds the transform after it. Under a scaling by 2, a
  // translation by 10 gives tx = 20.
  mState.transform = mState.transform.then(transform);
  record(Op::Concat).concat = transform;
}

void RecordingCanvas::clip(const Path& path) {
  record(Op::Clip).path = path;
}

void RecordingCanvas::setAlpha(double alpha) {
  mState.alpha = alpha;
  record(Op::SetAlpha).alpha = alpha;
}

void RecordingCanvas::setBlend(Blend blend) {
  mState.blend = blend;
  record(Op::SetBlend).blend = blend;
}

void RecordingCanvas::setShadow(const Shadow& shadow) {
  mState.shadow = shadow;
  record(Op::SetShadow).shadow = shadow;
}

void RecordingCanvas::fill(const Path& path, const Color& color) {
  Call& call = recordDrawing(Op::Fill);
  call.path = path;
  call.color = color;
}

void RecordingCanvas::stroke(const Path& path, const Color& color, const StrokeStyle& style) {
  Call& call = recordDrawing(Op::Stroke);
  call.path = path;
  call.color = color;
  call.stroke = style;
}

void RecordingCanvas::drawLinearGradient(const Gradient& gradient, Point start, Point end) {
  Call& call = recordDrawing(Op::LinearGradient);
  call.gradient = gradient;
  call.start = start;
  call.end = end;
}

void RecordingCanvas::drawRadialGradient(const Gradient& gradient, Point c0, double r0, Point c1, double r1) {
  Call& call = recordDrawing(Op::RadialGradient);
  call.gradient = gradient;
  call.start = c0;
  call.end = c1;
  call.r0 = r0;
  call.r1 = r1;
}

void RecordingCanvas::drawImage(const Bitmap& image, const Rect& destination, Interpolation interpolation) {
  Call& call = recordDrawing(Op::Image);
  call.rect = destination;
  // Only the image's size is kept, not its pixels.
  call.imageWidth = image.width();
  call.imageHeight = image.height();
  call.interpolation = interpolation;
}

void RecordingCanvas::drawGlyphs(const GlyphRun& run) {
  Call& call = recordDrawing(Op::Glyphs);
  call.font = run.font ? run.font->describe() : std::string();
  call.glyphs = run.glyphs;
  call.positions = run.positions;
  call.color = run.color;
}

void RecordingCanvas::beginLayer(double alpha) {
  Call& call = recordDrawing(Op::BeginLayer);
  // Replaces the state's alpha that recordDrawing() put there; blend and shadow stay those of the
  // surrounding state.
  call.alpha = alpha;
  mSaved.push_back({.state = mState, .layer = true});
  // The outer state is on the stack by now, so the layer's content starts from neutral settings
  // while keeping the transform.
  mState.alpha = 1;
  mState.blend = Blend::Normal;
  mState.shadow = Shadow{};
}

void RecordingCanvas::endLayer() {
  if (mSaved.empty() || !mSaved.back().layer) return;
  mState = mSaved.back().state;
  mSaved.pop_back();
  record(Op::EndLayer);
}

}  // namespace marquo::draw
