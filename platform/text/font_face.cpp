/*
 * Opens a font file twice, once in FreeType for names, metrics and outlines and once in HarfBuzz
 * for shaping and character lookup, and caches the pair by file and index. Both sides work in
 * unscaled font units, so sizes are applied by the callers. FreeType calls run under one lock; the
 * cache has its own, taken first when both are needed.
 */
#include "platform/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ot.h>
#include <hb.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/log/log.h"

namespace marquo::text {

namespace {

std::mutex& freeTypeLock() {
  static std::mutex lock;
  return lock;
}

// Called with the FreeType lock held.
FT_Library library() {
  static FT_Library shared = [] {
    FT_Library made = nullptr;
    if (FT_Error error = FT_Init_FreeType(&made); error != 0) {
      log::systemLog("[MarquoEngine] FT_Init_FreeType failed: error " + std::to_string(error),
                     log::Level::Error);
      return static_cast<FT_Library>(nullptr);
    }
    return made;
  }();
  return shared;
}

std::string errorText(FT_Error error) {
  // Null when FreeType was built without its error strings, hence the number instead.
  const char* text = FT_Error_String(error);
  return text ? std::string(text) : "FreeType error " + std::to_string(error);
}

struct Walk {
  draw::Path* path;
};

draw::Point point(const FT_Vector* v) {
  return {static_cast<double>(v->x), static_cast<double>(v->y)};
}

int moveTo(const FT_Vector* to, void* user) {
  Walk* walk = static_cast<Walk*>(user);
  // FreeType reports where a contour starts but not where it ends, so each new contour closes the
  // one before; outline() closes the last.
  walk->path->close();
  walk->path->moveTo(point(to));
  // Zero tells FreeType to go on; any other value would stop the walk.
  return 0;
}
int lineTo(const FT_Vector* to, void* user) {
  static_cast<Walk*>(user)->path->lineTo(point(to));
  return 0;
}
int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  static_cast<Walk*>(user)->path->quadTo(point(control), point(to));
  return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<Walk*>(user)->path->curveTo(point(c1), point(c2), point(to));
  return 0;
}

}  // namespace

std::shared_ptr<const FontFace> FontFace::open(const std::filesystem::path& file, int index) {
  static std::mutex cacheLock;
  static std::map<std::pair<std::filesystem::path, int>, std::shared_ptr<const FontFace>> cache;
  // Held during the whole load, so two threads asking for the same face cannot both open it.
  std::lock_guard cacheGuard(cacheLock);
  auto key = std::make_pair(file, index);
  // Failures are stored as null, so a bad file is read and logged once.
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  // The constructor is private, which rules out make_shared.
  std::shared_ptr<FontFace> face(new FontFace());
  face->mFile = file;
  face->mIndex = index;
  {
    std::lock_guard guard(freeTypeLock());
    FT_Library lib = library();
    if (!lib) return nullptr;
    FT_Face ft = nullptr;
    if (FT_Error error = FT_New_Face(lib, file.c_str(), index, &ft); error != 0) {
      log::systemLog("[MarquoEngine] FT_New_Face " + file.string() + " failed: " + errorText(error),
                     log::Level::Error);
      cache[key] = nullptr;
      return nullptr;
    }
    if (!FT_IS_SCALABLE(ft)) {
      log::systemLog("[MarquoEngine] font file " + file.string() + " has no outlines", log::Level::Error);
      // Closed by hand because mFreeType is not set yet, so the destructor would not do it.
      FT_Done_Face(ft);
      cache[key] = nullptr;
      return nullptr;
    }
    face->mFreeType = ft;
    const char* ps = FT_Get_Postscript_Name(ft);
    // Copied, since FreeType owns the string and may return null.
    face->mPostScriptName = ps ? ps : "";
    face->mFamily = ft->family_name ? ft->family_name : "";
    face->mUnitsPerEm = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    face->mAscender = ft->ascender;
    // FreeType gives depths below the baseline as negative numbers: -250 becomes 250.
    face->mDescender = -ft->descender;
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (!blob) {
    log::systemLog("[MarquoEngine] hb_blob_create_from_file " + file.string() + " failed", log::Level::Error);
    // Returning here destroys the face, whose destructor takes the FreeType lock; the block above
    // has already released it.
    cache[key] = nullptr;
    return nullptr;
  }
  hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
  // The HarfBuzz face keeps its own reference to the blob, as the font does to the face, so only
  // the local references are dropped.
  hb_blob_destroy(blob);
  face->mShaper = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  int upem = static_cast<int>(face->mUnitsPerEm);
  // With 2048 units per em the scale is 2048, so an advance of 1024 units comes back as 1024.
  hb_font_set_scale(face->mShaper, upem, upem);
  // Shared by threads without a lock from here on, so it must not change.
  hb_font_make_immutable(face->mShaper);
  cache[key] = face;
  return face;
}

FontFace::~FontFace() {
  if (mShaper) hb_font_destroy(mShaper);
  if (mFreeType) {
    std::lock_guard guard(freeTypeLock());
    FT_Done_Face(static_cast<FT_Face>(mFreeType));
  }
}

bool FontFace::hasCharacter(char32_t scalar) const {
  hb_codepoint_t glyph = 0;
  // Glyph 0 is the missing-glyph box, so a mapping to it counts as not having the character.
  return hb_font_get_nominal_glyph(mShaper, scalar, &glyph) && glyph != 0;
}

draw::Path FontFace::outline(std::uint32_t glyph) const {
  draw::Path path;
  // Loading overwrites the face's single glyph slot, so the lock is held until the outline has
  // been copied into the path.
  std::lock_guard guard(freeTypeLock());
  FT_Face ft = static_cast<FT_Face>(mFreeType);
  // Unscaled loading yields whole font units rather than 26.6 fixed point, which is why point()
  // does not divide by 64.
  if (FT_Error error = FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
      error != 0) {
    log::systemLog("[MarquoEngine] FT_Load_Glyph " + std::to_string(glyph) + " of " + mPostScriptName +
                       " failed: " + errorText(error),
                   log::Level::Error);
    return path;
  }
  if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return path;
  // The two zeros are shift and delta, leaving coordinates as they are.
  FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
  Walk walk{&path};
  FT_Outline_Decompose(&ft->glyph->outline, &funcs, &walk);
  path.close();
  return path;
}

}  // namespace marquo::text
