#pragma once
// The engine's one colour parser, used by text shaping, the battery mark and the effects.
#include <array>
#include <string_view>

namespace marquo::Colors {

// Red, green and blue from 0 to 1 of a colour text "#RRGGBB". Spaces and tabs around it are
// ignored (line breaks are not), one leading "#" is dropped and the first six characters are
// read as one hexadecimal number (an optional "+" first), so "#FFF" is 0x000FFF. A text that
// cannot be read gives white. Never fails.
std::array<float, 3> rgb(std::string_view text);

}  // namespace marquo::Colors
