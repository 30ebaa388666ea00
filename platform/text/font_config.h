#pragma once
// The system's fonts, through fontconfig: fonts asked for by name and the last-resort font for
// a character no font of a cascade has. The text layer keeps its own fontconfig configuration
// (the system's, plus the project's alias file once `useAliases` has been given it), created
// on first use. Any thread may call; calls run one at a time.
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/text/font_face.h"

namespace marquo::text::FontConfig {

// Adds the match rules of a fontconfig file (the project's aliases that map font names this
// system lacks to fonts that stand in for them). Each file is loaded once; later calls with the
// same file do nothing. False, logged, when the file cannot be read.
bool useAliases(const std::filesystem::path& file);

// The face installed under this PostScript name; otherwise the font fontconfig picks for the
// name as a family (aliases applied), which is its default font for a name it does not know.
// Null only when fontconfig has no font at all.
std::shared_ptr<const FontFace> named(std::string_view name);

// A face that has the character, or null when no installed font has it. Looked up once per
// character.
std::shared_ptr<const FontFace> forCharacter(char32_t scalar);

}  // namespace marquo::text::FontConfig
