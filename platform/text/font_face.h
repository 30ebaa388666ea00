#pragma once
// One face of a font file, loaded once per file and face index for the life of the process
// and shared by every font made from it. Internal to the text layer: callers hold
// `Descriptor`, `Font` and `SizedFace`.
//
// FreeType reads the file (validation, names, metrics, outlines) under one process-wide lock,
// because a FreeType library and its faces must not be used from two threads at once;
// HarfBuzz shapes from its own copy of the file's bytes, which any thread may use at once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/draw/path.h"

typedef struct hb_font_t hb_font_t;

namespace marquo::text {

class FontFace {
 public:
  // The face, or null when the file is missing, unreadable or not a font (logged).
  static std::shared_ptr<const FontFace> open(const std::filesystem::path& file, int index = 0);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::filesystem::path& file() const { return mFile; }
  int index() const { return mIndex; }
  const std::string& postScriptName() const { return mPostScriptName; }
  const std::string& family() const { return mFamily; }
  double unitsPerEm() const { return mUnitsPerEm; }
  // Distances above and below the baseline in font units, both positive for a usual face.
  double ascender() const { return mAscender; }
  double descender() const { return mDescender; }

  // Whether the face's character map has the scalar.
  bool hasCharacter(char32_t scalar) const;
  // The glyph's unhinted outline in font units, y up, origin at the glyph origin; empty for
  // a glyph without one.
  draw::Path outline(std::uint32_t glyph) const;
  // The HarfBuzz font, scaled to font units (one unit an em unit).
  hb_font_t* shaper() const { return mShaper; }

 private:
  FontFace() = default;
  std::filesystem::path mFile;
  int mIndex = 0;
  std::string mPostScriptName;
  std::string mFamily;
  double mUnitsPerEm = 1000;
  double mAscender = 0;
  double mDescender = 0;
  void* mFreeType = nullptr;  // FT_Face
  hb_font_t* mShaper = nullptr;
};

}  // namespace marquo::text
