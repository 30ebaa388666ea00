#pragma once
// A bitmap: width × height pixels of sRGB RGBA8, premultiplied alpha, rows top to bottom
// (y down), 4 bytes a pixel in the order R, G, B, A, rows packed without padding. This is the
// memory layout the GPU layer uploads as an RGBA8 texture and the layout canvases draw into.
// A new bitmap is fully transparent. Plain value: copies copy the pixels.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/draw/geometry.h"

namespace marquo::draw {

class Bitmap {
 public:
  using Pixel = std::array<std::uint8_t, 4>;  // R, G, B, A, premultiplied

  Bitmap() = default;
  // Sizes below 0 count as 0.
  Bitmap(int width, int height);
  // Takes over `pixels` (width × height × 4 bytes, rows from the top) without copying them; a
  // vector of another length gives an empty bitmap.
  Bitmap(int width, int height, std::vector<std::uint8_t>&& pixels);

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  bool empty() const { return mWidth == 0 || mHeight == 0; }
  std::size_t stride() const { return static_cast<std::size_t>(mWidth) * 4; }
  std::uint8_t* data() { return mPixels.data(); }
  const std::uint8_t* data() const { return mPixels.data(); }
  std::size_t byteCount() const { return mPixels.size(); }

  // The pixel at (x, y); a pixel outside the bitmap reads as transparent.
  Pixel pixel(int x, int y) const;
  void setPixel(int x, int y, Pixel value);
  // Sets every pixel to transparent.
  void clear();
  // The smallest rectangle of whole pixels round the pixels of columns x0 … x1 − 1 and rows
  // y0 … y1 − 1 (kept inside the bitmap) that are not fully transparent, grown by `margin` on
  // every side and kept inside those columns and rows; with none, an empty rectangle at (x0, y0).
  Rect shownWithin(int x0, int y0, int x1, int y1, double margin = 0) const;

  bool operator==(const Bitmap&) const = default;

 private:
  int mWidth = 0;
  int mHeight = 0;
  std::vector<std::uint8_t> mPixels;
};

}  // namespace marquo::draw
