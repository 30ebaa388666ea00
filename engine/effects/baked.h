#pragma once
// An effect's sprites baked into one atlas image: one cell per kind, in kind order, and the
// anchor of each kind inside its cell. One atlas pixel is one effect pixel. A failed bake is
// handed to the effect as an empty Baked (no image, no cells), and the effect then draws nothing.
#include <memory>
#include <vector>

#include "engine/effects/vectors.h"

namespace marquo {

namespace draw {
class Bitmap;
}

struct Baked {
  std::shared_ptr<const draw::Bitmap> image;  // white shapes with alpha, sRGB, premultiplied
  std::vector<Float4> rects;                  // per kind: cell (x, y, width, height), atlas px
  std::vector<double> ax;                     // per kind: anchor x inside its cell (m - l)
  std::vector<double> ay;                     // per kind: anchor y inside its cell (m - t)
};

}  // namespace marquo
