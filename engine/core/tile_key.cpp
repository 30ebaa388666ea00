/*
 * Spells a tile key as text, with text() running writeInto() on a fresh string.
 */
#include "engine/core/tile_key.h"

#include "platform/json/number_text.h"

namespace marquo {

void TileKey::writeInto(std::string& out) const {
  // Discards any earlier key; the following steps append.
  out.assign(sprite);
  out += '|';
  appendNumber(out, sigma);
}

std::string TileKey::text() const {
  std::string out;
  writeInto(out);
  return out;
}

}  // namespace marquo
