/*
 * Draws into a bitmap through a Cairo surface laid over the bitmap's own bytes. The drawing calls
 * go through one paint routine, which switches the bytes to Cairo's layout if needed, draws the
 * shadow and then runs the call; flushing switches the bytes back. Alpha, blend, shadow and a list
 * of clips are kept here, while Cairo's context holds the transform and the effective clip. The
 * saved-state stack and Cairo's own stack therefore have to be pushed and popped together, for
 * plain saves and for layers alike.
 */
#include "platform/draw/cairo_canvas.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "platform/draw/alpha_blur.h"
#include "platform/log/log.h"

namespace marquo::draw {

namespace {

void logFailure(const char* call, cairo_status_t status) {
  log::systemLog(std::string("[MarquoEngine] ") + call + " failed: " + cairo_status_to_string(status),
                 log::Level::Error);
}

cairo_matrix_t toCairo(const Affine& t) {
  return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

// Starts a new path first, because Cairo's save and restore do not cover the path. The current
// point is tracked by hand since a quadratic needs its start to become a cubic.
void appendPath(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  Point current;
  for (const Path::Element& e : path.elements()) {
    switch (e.verb) {
      case Path::Verb::Move:
        cairo_move_to(cr, e.points[0].x, e.points[0].y);
        current = e.points[0];
        break;
      case Path::Verb::Line:
        cairo_line_to(cr, e.points[0].x, e.points[0].y);
        current = e.points[0];
        break;
      case Path::Verb::Quad: {
        // A quadratic is the cubic with controls two thirds of the way to its control point.
        Point c = e.points[0], end = e.points[1];
        // From (0, 0) with control (3, 3) and end (6, 0), the cubic's controls come out as (2, 2)
        // and (4, 2).
        cairo_curve_to(cr, current.x + 2.0 / 3 * (c.x - current.x), current.y + 2.0 / 3 * (c.y - current.y),
                       end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y), end.x, end.y);
        current = end;
        break;
      }
      case Path::Verb::Cubic:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                       e.points[2].y);
        current = e.points[2];
        break;
      case Path::Verb::Close: {
        cairo_close_path(cr);
        double x = 0, y = 0;
        // Closing moves the current point back to the start of the subpath, so it is read from
        // Cairo; a quadratic that follows would otherwise start from the old end.
        cairo_get_current_point(cr, &x, &y);
        current = {x, y};
        break;
      }
    }
  }
}

// Cairo's ARGB32 is a native-endian 32-bit word; the bitmap is R, G, B, A bytes.
void copyIn(const Bitmap& from, cairo_surface_t* to) {
  cairo_surface_flush(to);
  unsigned char* data = cairo_image_surface_get_data(to);
  int stride = cairo_image_surface_get_stride(to);
  for (int y = 0; y < from.height(); ++y) {
    const std::uint8_t* src = from.data() + static_cast<std::size_t>(y) * from.stride();
    // The stride counts bytes, so the row is found on the byte pointer before the cast to words.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < from.width(); ++x, src += 4) {
      // Both sides are premultiplied, so the channels just move: bytes 10 20 30 40 in hex become
      // the word 0x40102030.
      row[x] = (std::uint32_t{src[3]} << 24) | (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) |
               src[2];
    }
  }
  cairo_surface_mark_dirty(to);
}

// The bitmap's own bytes rewritten between R, G, B, A bytes and Cairo's native-endian ARGB32
// words, in place: the canvas draws straight into the bitmap's memory. On a little-endian machine
// the two differ only in R and B trading places, so one pass serves both ways, two pixels a word.
void swapRedAndBlue(Bitmap& bitmap) {
  std::uint8_t* p = bitmap.data();
  const std::size_t count = bitmap.byteCount();
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t two = 0;
    std::memcpy(&two, p + i, 8);
    // Read as a little-endian word, a pixel is A, B, G, R from the top byte down. The first mask
    // keeps A and G, the second brings B down to the lowest byte and the third lifts R into its
    // place: 0x40302010 becomes 0x40102030 in both halves.
    two = (two & 0xFF00FF00FF00FF00u) | ((two >> 16) & 0x000000FF000000FFu) |
          ((two & 0x000000FF000000FFu) << 16);
    std::memcpy(p + i, &two, 8);
  }
  // An odd number of pixels leaves one over: with 3 pixels the loop stops at byte 8, and bytes 8
  // and 10 are swapped here.
  if (i < count) std::swap(p[i], p[i + 2]);
}

void toCairoLayout(Bitmap& bitmap) {
  if constexpr (std::endian::native == std::endian::little) {
    swapRedAndBlue(bitmap);
  } else {
    std::uint8_t* p = bitmap.data();
    for (std::size_t i = 0; i < bitmap.byteCount(); i += 4) {
      const std::uint32_t word = (std::uint32_t{p[i + 3]} << 24) | (std::uint32_t{p[i]} << 16) |
                                 (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
      std::memcpy(p + i, &word, 4);
    }
  }
}

void toBitmapLayout(Bitmap& bitmap) {
  if constexpr (std::endian::native == std::endian::little) {
    swapRedAndBlue(bitmap);
  } else {
    std::uint8_t* p = bitmap.data();
    for (std::size_t i = 0; i < bitmap.byteCount(); i += 4) {
      std::uint32_t word = 0;
      std::memcpy(&word, p + i, 4);
      p[i] = static_cast<std::uint8_t>(word >> 16);
      p[i + 1] = static_cast<std::uint8_t>(word >> 8);
      p[i + 2] = static_cast<std::uint8_t>(word);
      p[i + 3] = static_cast<std::uint8_t>(word >> 24);
    }
  }
}

// Fills in the pattern it is given and returns the same one, so the caller still has to destroy
// it. The alpha goes into the stops because the gradient calls then paint without an alpha of
// their own.
cairo_pattern_t* gradientPattern(cairo_pattern_t* pattern, const Gradient& gradient, double alpha) {
  for (const GradientStop& stop : gradient.stops) {
    cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.color.r, stop.color.g, stop.color.b,
                                      stop.color.a * alpha);
  }
  cairo_pattern_set_extend(pattern, gradient.extend == Extend::Pad ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  return pattern;
}

void setColor(cairo_t* cr, const Color& c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

}  // namespace

// Ends with both the surface and the context set, or with both null after an empty target or a
// failure. The other methods rely on that pairing and test just one of the two. The surface points
// into the bitmap's buffer, so that buffer must not be reallocated or resized while the canvas
// lives.
CairoCanvas::CairoCanvas(Bitmap& target) : mTarget(target) {
  if (target.empty()) return;
  // The bitmap's rows are exactly as wide as Cairo's ARGB32 rows (4 bytes a pixel), so the
  // surface is the bitmap's memory itself, without a second copy of the picture.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, target.width());
  if (stride < 0 || static_cast<std::size_t>(stride) != target.stride()) {
    logFailure("cairo_format_stride_for_width", CAIRO_STATUS_INVALID_STRIDE);
    return;
  }
  mSurface = cairo_image_surface_create_for_data(target.data(), CAIRO_FORMAT_ARGB32, target.width(),
                                                 target.height(), stride);
  // Cairo reports a failure through an error surface, not a null pointer, so the status has to be
  // asked for.
  if (cairo_status_t status = cairo_surface_status(mSurface); status != CAIRO_STATUS_SUCCESS) {
    logFailure("cairo_image_surface_create", status);
    cairo_surface_destroy(mSurface);
    mSurface = nullptr;
    return;
  }
  mContext = cairo_create(mSurface);
  if (cairo_status_t status = cairo_status(mContext); status != CAIRO_STATUS_SUCCESS) {
    logFailure("cairo_create", status);
    cairo_destroy(mContext);
    cairo_surface_destroy(mSurface);
    mContext = nullptr;
    mSurface = nullptr;
    return;
  }
  cairo_set_fill_rule(mContext, CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(mContext, CAIRO_ANTIALIAS_GOOD);
}

// The flush comes first because it still needs the context and the surface.
CairoCanvas::~CairoCanvas() {
  flush();
  if (mContext) cairo_destroy(mContext);
  if (mSurface) cairo_surface_destroy(mSurface);
}

// A Cairo context keeps its first error and ignores later drawing, so the status is checked here
// once for all calls since. The bytes are switched back even after an error. What was drawn into a
// layer that is still open is not in the bitmap yet.
void CairoCanvas::flush() {
  if (!mSurface) return;
  if (cairo_status_t status = cairo_status(mContext); status != CAIRO_STATUS_SUCCESS) {
    logFailure("drawing", status);
  }
  if (!mInCairoLayout) return;
  cairo_surface_flush(mSurface);
  toBitmapLayout(mTarget);
  mInCairoLayout = false;
}

// The flag keeps the conversion from running twice in a row, which would undo it. Cairo must be
// told of the change because the bytes were rewritten without it.
void CairoCanvas::enterCairoLayout() {
  if (mInCairoLayout) return;
  toCairoLayout(mTarget);
  cairo_surface_mark_dirty(mSurface);
  mInCairoLayout = true;
}

// The copy takes the clip list along, so a restore also drops the clips added since.
void CairoCanvas::save() {
  if (!mContext) return;
  State saved = mState;
  saved.layer = false;
  mSaved.push_back(saved);
  cairo_save(mContext);
}

void CairoCanvas::restore() {
  // With a layer on top the call is ignored: popping here would take the layer's entry and leave
  // its Cairo group open.
  if (!mContext || mSaved.empty() || mSaved.back().layer) return;
  mState = mSaved.back();
  mSaved.pop_back();
  cairo_restore(mContext);
}

void CairoCanvas::concat(const Affine& transform) {
  if (!mContext) return;
  cairo_matrix_t m = toCairo(transform);
  cairo_transform(mContext, &m);
}

Affine CairoCanvas::transform() const {
  if (!mContext) return {};
  cairo_matrix_t m;
  cairo_get_matrix(mContext, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void CairoCanvas::clip(const Path& path) {
  if (!mContext) return;
  // The path is kept with the transform of this moment, as the shadow mask is a separate context
  // where the clips have to be applied again, each in its own user space.
  mState.clips.push_back({path, transform()});
  appendPath(mContext, path);
  cairo_clip(mContext);
}

void CairoCanvas::setAlpha(double alpha) {
  mState.alpha = std::clamp(alpha, 0.0, 1.0);
}
void CairoCanvas::setBlend(Blend blend) {
  mState.blend = blend;
}
void CairoCanvas::setShadow(const Shadow& shadow) {
  mState.shadow = shadow;
}

// Renders the call into an alpha mask the size of the target, blurs the mask and paints the shadow
// colour through it. The context's own clip applies again at that last step, so the blurred and
// shifted shadow stays inside the clip too.
template <typename Draw>
void CairoCanvas::paintShadow(Draw& draw) {
  int w = mTarget.width(), h = mTarget.height();
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_status_t status = cairo_surface_status(mask); status != CAIRO_STATUS_SUCCESS) {
    logFailure("shadow surface", status);
    cairo_surface_destroy(mask);
    return;
  }
  cairo_t* cr = cairo_create(mask);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The shape is rasterised under the same clip, then blurred and moved in device space.
  for (const ClipEntry& entry : mState.clips) {
    cairo_matrix_t m = toCairo(entry.transform);
    cairo_set_matrix(cr, &m);
    appendPath(cr, entry.path);
    cairo_clip(cr);
  }
  // Replaying the clips left the last clip's transform in place, so the current one is set before
  // drawing.
  cairo_matrix_t m = toCairo(transform());
  cairo_set_matrix(cr, &m);
  // Drawn at alpha 1 because the state's alpha comes in with the shadow colour below. With a fill
  // alpha of 0.5, a state alpha of 0.5 and a shadow alpha of 0.8, the mask holds about 0.5 and the
  // shadow ends up near 0.5 × 0.4 = 0.2.
  draw(cr, 1.0);
  cairo_destroy(cr);
  cairo_surface_flush(mask);
  int stride = cairo_image_surface_get_stride(mask);
  std::span<std::uint8_t> plane(cairo_image_surface_get_data(mask),
                                static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
  // Cairo may pad the rows of a mask, so the stride is passed beside the width. A blur of 4 gives
  // a deviation of 2 and a kernel radius of 6.
  blurAlpha(plane, w, h, stride, mState.shadow.blur / 2);
  cairo_surface_mark_dirty(mask);

  cairo_save(mContext);
  // Without the identity matrix the offset would be scaled and turned with the user space.
  cairo_identity_matrix(mContext);
  setColor(mContext, mState.shadow.color, mState.alpha);
  cairo_set_operator(mContext, CAIRO_OPERATOR_OVER);
  cairo_mask_surface(mContext, mask, mState.shadow.offset.x, mState.shadow.offset.y);
  cairo_restore(mContext);
  cairo_surface_destroy(mask);
}

// May run `draw` twice, first into the shadow mask and then into the real context, so it must give
// the same shape both times and not use anything up. The save and restore around it keep its
// source, operator, line settings and extra clip from reaching later calls.
template <typename Draw>
void CairoCanvas::paint(Draw&& draw) {
  if (!mContext) return;
  enterCairoLayout();
  bool clear = mState.blend == Blend::Clear;
  if (!clear && mState.shadow.color.a > 0) paintShadow(draw);
  cairo_save(mContext);
  cairo_set_operator(mContext, clear ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_OVER);
  draw(mContext, mState.alpha);
  cairo_restore(mContext);
}

void CairoCanvas::fill(const Path& path, const Color& color) {
  paint([&](cairo_t* cr, double alpha) {
    appendPath(cr, path);
    setColor(cr, color, alpha);
    cairo_fill(cr);
  });
}

void CairoCanvas::stroke(const Path& path, const Color& color, const StrokeStyle& style) {
  paint([&](cairo_t* cr, double alpha) {
    appendPath(cr, path);
    setColor(cr, color, alpha);
    // Cairo takes the width in user space, so the current transform scales the line as well.
    cairo_set_line_width(cr, style.width);
    cairo_set_line_cap(cr, style.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : style.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : style.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, style.miterLimit);
    cairo_stroke(cr);
  });
}

void CairoCanvas::drawLinearGradient(const Gradient& gradient, Point start, Point end) {
  paint([&](cairo_t* cr, double alpha) {
    // Made inside the callback because the shadow pass and the real pass come with different
    // alphas. The context holds its own reference to the source, so the pattern can be released
    // right after painting.
    cairo_pattern_t* p =
        gradientPattern(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), gradient, alpha);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  });
}

void CairoCanvas::drawRadialGradient(const Gradient& gradient, Point c0, double r0, Point c1, double r1) {
  paint([&](cairo_t* cr, double alpha) {
    cairo_pattern_t* p =
        gradientPattern(cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1), gradient, alpha);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  });
}

void CairoCanvas::drawImage(const Bitmap& image, const Rect& destination, Interpolation interpolation) {
  // An empty destination has to return here, since its sizes are divisors below.
  if (image.empty() || destination.empty()) return;
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
  if (cairo_status_t status = cairo_surface_status(source); status != CAIRO_STATUS_SUCCESS) {
    logFailure("image surface", status);
    cairo_surface_destroy(source);
    return;
  }
  // Converted once, before painting, so that the shadow pass and the real pass share the same
  // surface.
  copyIn(image, source);
  paint([&](cairo_t* cr, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(source);
    cairo_matrix_t m;
    // A pattern matrix leads from user space to the image, the reverse of the drawing direction.
    // For an image 100 wide drawn at x 10 with width 50 the scale is 2, so x 10 maps to 0 and x 60
    // to 100.
    cairo_matrix_init_scale(&m, image.width() / destination.width, image.height() / destination.height);
    cairo_matrix_translate(&m, -destination.x, -destination.y);
    cairo_pattern_set_matrix(p, &m);
    // Padded edges keep the image's border pixels crisp at the destination's edges.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(
        p, interpolation == Interpolation::Nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, destination.x, destination.y, destination.width, destination.height);
    // The padding would otherwise spread the border pixels over the whole clip.
    cairo_clip(cr);
    cairo_set_source(cr, p);
    cairo_paint_with_alpha(cr, alpha);
    cairo_pattern_destroy(p);
  });
  cairo_surface_destroy(source);
}

// Joins the outlines into one path and fills it once, so overlapping glyphs do not add up under a
// partial alpha and no glyph's shadow falls on its neighbour. Glyphs without a position, or
// positions without a glyph, are left out.
void CairoCanvas::drawGlyphs(const GlyphRun& run) {
  if (!run.font || run.glyphs.empty()) return;
  Path outlines;
  std::size_t count = std::min(run.glyphs.size(), run.positions.size());
  for (std::size_t i = 0; i < count; ++i) {
    outlines.addPath(run.font->glyphOutline(run.glyphs[i]),
                     Affine::translation(run.positions[i].x, run.positions[i].y));
  }
  fill(outlines, run.color);
}

void CairoCanvas::beginLayer(double alpha) {
  if (!mContext) return;
  State saved = mState;
  saved.layer = true;
  saved.layerAlpha = std::clamp(alpha, 0.0, 1.0);
  mSaved.push_back(saved);
  // Pushing a group also saves Cairo's state, which matches the entry just put on the stack. The
  // clip list stays in the current state, so shadows inside the layer are still clipped.
  cairo_push_group(mContext);
  mState.alpha = 1;
  mState.blend = Blend::Normal;
  mState.shadow = Shadow{};
}

// Puts back the state from before the layer first, so the group is painted as one shape with that
// alpha, blend and shadow. A plain save still open inside the layer makes the call do nothing.
void CairoCanvas::endLayer() {
  if (!mContext || mSaved.empty() || !mSaved.back().layer) return;
  mState = mSaved.back();
  mSaved.pop_back();
  double layerAlpha = mState.layerAlpha;
  mState.layer = false;
  cairo_pattern_t* group = cairo_pop_group(mContext);
  paint([&](cairo_t* cr, double alpha) {
    cairo_set_source(cr, group);
    // A layer alpha of 0.5 under a state alpha of 0.8 paints at 0.4. In the shadow pass the alpha
    // passed in is 1, so the mask carries just the layer's share.
    cairo_paint_with_alpha(cr, alpha * layerAlpha);
  });
  cairo_pattern_destroy(group);
}

}  // namespace marquo::draw
