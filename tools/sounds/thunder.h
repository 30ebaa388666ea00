#pragma once
// Thunder claps. A near clap cracks first and then booms and rolls; a far one only rumbles,
// low and soft, rising more slowly. Claps play once.
#include <optional>
#include <string_view>

#include "tools/sounds/dsp.h"

namespace marquo::sounds {

enum class Distance { Near, Far };

Sound makeThunder(std::string_view name, Distance distance, double seconds);

}  // namespace marquo::sounds
