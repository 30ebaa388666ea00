/*
 * Scales a font face's outlines from font units to points at one size.
 */
#include "platform/text/sized_face.h"

#include <algorithm>
#include <utility>

#include "platform/json/number_text.h"

namespace marquo::text {

// The scale reads `mFace`, since `face` is already moved from, so `mFace` must stay declared
// first. Size 12 over 1000 units gives 0.012.
SizedFace::SizedFace(std::shared_ptr<const FontFace> face, double size)
    : mFace(std::move(face)), mSize(size), mScale(std::max(0.0, size) / mFace->unitsPerEm()) {}

draw::Path SizedFace::glyphOutline(std::uint32_t glyph) const {
  return mFace->outline(glyph).transformed(draw::Affine::scaling(mScale, mScale));
}

std::optional<draw::Rect> SizedFace::glyphBounds(std::uint32_t glyph) const {
  draw::Path outline = glyphOutline(glyph);
  if (outline.empty()) return std::nullopt;
  return outline.bounds();
}

std::string SizedFace::describe() const {
  return mFace->postScriptName() + " " + numberText(mSize);
}

}  // namespace marquo::text
