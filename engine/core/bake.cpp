#include "engine/core/bake.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/bitmap_blur.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/cairo_canvas.h"

namespace marquo {

namespace {

constexpr double SHELF_WIDTH = 2048;
// Blurs this small change nothing visible, so the group is drawn as it is.
constexpr double LEAST_SIGMA = 0.05;
// The widest and tallest atlas made, in pixels.
constexpr double ATLAS_LIMIT = 16384;

struct Cell {
  double x = 0, y = 0, w = 0, h = 0;
};

// Draws the kind with its anchor m − l, m − t inside its cell.
void drawKind(draw::Canvas& canvas, const Kind& kind, const Cell& cell, double m) {
  if (!kind.draw) return;
  canvas.save();
  canvas.translate(cell.x - kind.l + m, cell.y - kind.t + m);
  kind.draw(canvas);
  canvas.restore();
}

}  // namespace

namespace {

// The kinds' cells packed on shelves in input order, each grown by the margin m, and the
// atlas's size; none for sizes that are not finite (a blur or kind bounds from a zero or NaN
// effect scale) or an atlas larger than any texture.
struct Packing {
  std::vector<Cell> cells;
  int width = 0;
  int height = 0;
};
std::optional<Packing> packShelves(const std::vector<Kind>& kinds, double m) {
  Packing packing;
  double x = 0, y = 0, shelf = 0, width = 0;
  for (const Kind& kind : kinds) {
    const double w = std::ceil(kind.r - kind.l) + 2 * m;
    const double h = std::ceil(kind.b - kind.t) + 2 * m;
    if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    if (x + w > SHELF_WIDTH) {
      y += shelf;
      x = 0;
      shelf = 0;
    }
    packing.cells.push_back({x, y, w, h});
    x += w;
    width = std::max(width, x);
    shelf = std::max(shelf, h);
  }
  if (!(width >= 1 && width <= ATLAS_LIMIT && y + shelf >= 1 && y + shelf <= ATLAS_LIMIT))
    return std::nullopt;
  packing.width = static_cast<int>(width);
  packing.height = static_cast<int>(y + shelf);
  return packing;
}

// Draws every kind into its cell of the atlas: the blurred kinds one layer per sharpness, each
// blurred by the sign's blur times its sharpness, then the soft kinds unblurred over them.
void drawCells(draw::Bitmap& atlas, const std::vector<Kind>& kinds, const Packing& packing, double m,
               double blur) {
  const int atlasWidth = packing.width, atlasHeight = packing.height;
  const std::vector<Cell>& cells = packing.cells;
  draw::CairoCanvas canvas(atlas);

  std::vector<double> sharps;
  for (const Kind& kind : kinds)
    if (!kind.soft) sharps.push_back(kind.sharp);
  std::sort(sharps.begin(), sharps.end());
  sharps.erase(std::unique(sharps.begin(), sharps.end()), sharps.end());

  for (double s : sharps) {
    const double sigma = blur * s;
    if (sigma > LEAST_SIGMA) {
      draw::Bitmap layer(atlasWidth, atlasHeight);
      {
        draw::CairoCanvas layerCanvas(layer);
        for (std::size_t i = 0; i < kinds.size(); ++i)
          if (!kinds[i].soft && kinds[i].sharp == s) drawKind(layerCanvas, kinds[i], cells[i], m);
      }
      canvas.drawImage(blurClamped(layer, sigma),
                       {0, 0, static_cast<double>(atlasWidth), static_cast<double>(atlasHeight)},
                       draw::Interpolation::Nearest);
    } else {
      for (std::size_t i = 0; i < kinds.size(); ++i)
        if (!kinds[i].soft && kinds[i].sharp == s) drawKind(canvas, kinds[i], cells[i], m);
    }
  }
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i].soft) drawKind(canvas, kinds[i], cells[i], m);
}

}  // namespace

std::optional<Baked> bake(const std::vector<Kind>& kinds, double blur) {
  if (kinds.empty()) return std::nullopt;
  const double m = std::ceil(3 * blur) + 2;
  const std::optional<Packing> packing = packShelves(kinds, m);
  if (!packing) return std::nullopt;

  auto atlas = std::make_shared<draw::Bitmap>(packing->width, packing->height);
  drawCells(*atlas, kinds, *packing, m, blur);

  Baked baked;
  baked.image = std::move(atlas);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const Cell& cell = packing->cells[i];
    baked.rects.push_back({static_cast<float>(cell.x), static_cast<float>(cell.y), static_cast<float>(cell.w),
                           static_cast<float>(cell.h)});
    baked.ax.push_back(m - kinds[i].l);
    baked.ay.push_back(m - kinds[i].t);
  }
  return baked;
}

std::vector<Float4> drawnParts(const Baked& baked) {
  std::vector<Float4> parts;
  parts.reserve(baked.rects.size());
  for (const Float4& rect : baked.rects) {
    // Cells sit on whole pixels.
    const auto x0 = static_cast<int>(rect[0]), y0 = static_cast<int>(rect[1]);
    const auto x1 = static_cast<int>(rect[0] + rect[2]), y1 = static_cast<int>(rect[1] + rect[3]);
    const draw::Rect part = baked.image ? baked.image->shownWithin(x0, y0, x1, y1, 1) : draw::Rect{};
    if (part.empty()) {
      parts.push_back({rect[0], rect[1], 0, 0});
      continue;
    }
    parts.push_back({static_cast<float>(part.x), static_cast<float>(part.y), static_cast<float>(part.width),
                     static_cast<float>(part.height)});
  }
  return parts;
}

}  // namespace marquo
