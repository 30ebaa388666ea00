#pragma once
// Script tests on a whole UTF-8 text, shared by paragraph shaping, the pens and the layouts.
#include <string_view>

namespace marquo::Scripts {

bool isHangul(char32_t c);  // U+AC00–U+D7A3, U+1100–U+11FF, U+3130–U+318F
bool isKana(char32_t c);    // U+3040–U+30FF, U+31F0–U+31FF, U+FF66–U+FF9F
// Ă ă Đ đ Ơ ơ Ư ư, or U+1EA0–U+1EF9.
bool isVietnamese(char32_t c);

bool hasHangul(std::string_view text);
bool hasKana(std::string_view text);
bool hasVietnamese(std::string_view text);
// A–Z, a–z or 0–9.
bool hasAsciiLetterOrDigit(std::string_view text);

}  // namespace marquo::Scripts
