/*
 * Answers font queries by building a fontconfig pattern, matching it against one private
 * configuration and opening the file of the result as a FontFace. Each public function holds the
 * same lock throughout, which also guards the configuration and the tables of loaded alias files
 * and looked-up characters. Aliases affect only the lookups made after they are loaded.
 */
#include "platform/text/font_config.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/log/log.h"

namespace marquo::text::FontConfig {

namespace {

// Not recursive, so a function holding it must not call another public function of this namespace.
std::mutex& lock() {
  static std::mutex shared;
  return shared;
}

// Called with the lock held.
FcConfig* config() {
  // Made once; a failure is kept as null, and each caller checks for it.
  static FcConfig* shared = [] {
    FcConfig* made = FcInitLoadConfigAndFonts();
    if (!made) log::systemLog("[MarquoEngine] FcInitLoadConfigAndFonts failed", log::Level::Error);
    return made;
  }();
  return shared;
}

// Fontconfig needs a terminated string, which a string_view does not promise. The pointer is valid
// only while `storage` lives unchanged.
const FcChar8* text(std::string_view s, std::string& storage) {
  storage.assign(s);
  return reinterpret_cast<const FcChar8*>(storage.c_str());
}

std::shared_ptr<const FontFace> faceOf(FcPattern* pattern) {
  FcChar8* file = nullptr;
  int index = 0;
  // The pattern owns this string, so the face must be opened before the pattern is destroyed.
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file) return nullptr;
  FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
  return FontFace::open(reinterpret_cast<const char*>(file), index);
}

// A face whose PostScript name is exactly `name`, or null.
std::shared_ptr<const FontFace> byPostScriptName(FcConfig* fc, std::string_view name) {
  std::string storage;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, text(name, storage));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  // Listing returns only fonts that carry the requested name, whereas matching would return the
  // nearest font. Only the file and index are asked for, as faceOf needs no more.
  FcFontSet* set = FcFontList(fc, pattern, objects);
  std::shared_ptr<const FontFace> face;
  if (set) {
    // Takes the first listed font that opens, passing over files that do not load.
    for (int i = 0; i < set->nfont && !face; ++i) face = faceOf(set->fonts[i]);
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return face;
}

}  // namespace

bool useAliases(const std::filesystem::path& file) {
  std::lock_guard guard(lock());
  static std::set<std::filesystem::path> loaded;
  if (loaded.contains(file)) return true;
  FcConfig* fc = config();
  if (!fc) return false;
  if (!FcConfigParseAndLoad(fc, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue)) {
    log::systemLog("[MarquoEngine] FcConfigParseAndLoad " + file.string() + " failed", log::Level::Error);
    return false;
  }
  // Recorded only after a successful load, so a file that failed is tried again on the next call.
  loaded.insert(file);
  return true;
}

std::shared_ptr<const FontFace> named(std::string_view name) {
  std::lock_guard guard(lock());
  FcConfig* fc = config();
  if (!fc) return nullptr;
  // Tried first because the family match below settles for a near font and would hide that the
  // exact one is installed.
  if (auto face = byPostScriptName(fc, name)) return face;
  std::string storage;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, text(name, storage));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must precede the match: the first applies the configuration's rules,
  // aliases included, and the second fills in the properties still unset.
  FcConfigSubstitute(fc, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(fc, pattern, &result);
  std::shared_ptr<const FontFace> face;
  if (match) {
    face = faceOf(match);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  if (!face) log::systemLog("[MarquoEngine] no font for the name " + std::string(name), log::Level::Error);
  return face;
}

std::shared_ptr<const FontFace> forCharacter(char32_t scalar) {
  std::lock_guard guard(lock());
  static std::map<char32_t, std::shared_ptr<const FontFace>> found;
  // A stored null is a hit too, so a character no font has costs one search.
  if (auto hit = found.find(scalar); hit != found.end()) return hit->second;
  FcConfig* fc = config();
  if (!fc) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* set = FcCharSetCreate();
  FcCharSetAddChar(set, scalar);
  FcPatternAddCharSet(pattern, FC_CHARSET, set);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(fc, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse turns trimming off, so fonts that add no new coverage over earlier ones stay in the
  // list as further candidates, closest first.
  FcFontSet* sorted = FcFontSort(fc, pattern, FcFalse, nullptr, &result);
  std::shared_ptr<const FontFace> face;
  if (sorted) {
    for (int i = 0; i < sorted->nfont && !face; ++i) {
      FcCharSet* has = nullptr;
      if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
          !FcCharSetHasChar(has, scalar)) {
        continue;
      }
      auto candidate = faceOf(sorted->fonts[i]);
      // Fontconfig's character set only nominates the font; the face's own map must confirm the
      // character, or the search goes on.
      if (candidate && candidate->hasCharacter(scalar)) face = candidate;
    }
    FcFontSetDestroy(sorted);
  }
  FcCharSetDestroy(set);
  FcPatternDestroy(pattern);
  found[scalar] = face;
  return face;
}

}  // namespace marquo::text::FontConfig
