#pragma once
// The key of a text sprite's blurred tiles in the renderer's tile cache.
#include <string>
#include <string_view>

namespace marquo {

struct TileKey {
  std::string_view sprite;  // the sprite's own key: equal keys draw the same picture
  double sigma = 0;         // the glow sigma the tiles are blurred with, points

  // "sprite|sigma", written into `out` in place so that its storage is kept.
  void writeInto(std::string& out) const;
  std::string text() const;
};

}  // namespace marquo
