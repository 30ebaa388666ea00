#pragma once
// A face at a size: what a shaped line's glyph runs are drawn with. Outlines and boxes are in
// text space (y up) in points, origin at the glyph origin: font units × size / units per em.
// A size of 0 or less scales everything to nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/draw/canvas.h"
#include "platform/text/font_face.h"

namespace marquo::text {

class SizedFace final : public draw::GlyphSource {
 public:
  SizedFace(std::shared_ptr<const FontFace> face, double size);

  const FontFace& face() const { return *mFace; }
  const std::shared_ptr<const FontFace>& sharedFace() const { return mFace; }
  double size() const { return mSize; }
  // Points per font unit.
  double scale() const { return mScale; }
  double ascent() const { return mFace->ascender() * mScale; }
  double descent() const { return mFace->descender() * mScale; }
  const std::string& postScriptName() const { return mFace->postScriptName(); }

  draw::Path glyphOutline(std::uint32_t glyph) const override;
  // The exact box of the glyph's outline (not its control box); nothing without an outline.
  std::optional<draw::Rect> glyphBounds(std::uint32_t glyph) const;
  std::string describe() const override;

 private:
  std::shared_ptr<const FontFace> mFace;
  double mSize;
  double mScale;
};

}  // namespace marquo::text
