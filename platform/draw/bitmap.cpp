/*
 * Holds the pixels in one packed byte vector and keeps its length at width × height × 4, with an
 * empty bitmap stored as 0 × 0 and no bytes. The constructors set up that rule, and the pixel
 * access and the search for visible pixels compute their offsets from it.
 */
#include "platform/draw/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace marquo::draw {

Bitmap::Bitmap(int width, int height)
    : mWidth(std::max(0, width)),
      mHeight(std::max(0, height)),
      mPixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 4, 0) {
  // One zero side empties both, so 5 × 0 becomes 0 × 0 and compares equal to a default bitmap.
  if (mWidth == 0 || mHeight == 0) {
    mWidth = mHeight = 0;
    mPixels.clear();
  }
}

// The sizes are tested before the casts, where a negative number would turn huge. On a mismatch
// the caller's vector is not moved from and keeps its bytes.
Bitmap::Bitmap(int width, int height, std::vector<std::uint8_t>&& pixels) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return;
  mWidth = width;
  mHeight = height;
  mPixels = std::move(pixels);
}

Bitmap::Pixel Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return {0, 0, 0, 0};
  const std::uint8_t* p =
      mPixels.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

Rect Bitmap::shownWithin(int x0, int y0, int x1, int y1, double margin) const {
  // Taken before the clamping below, so an empty result carries the corner as the caller gave it.
  const Rect none{static_cast<double>(x0), static_cast<double>(y0), 0, 0};
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, mWidth);
  y1 = std::min(y1, mHeight);
  const auto shown = [this](int x, int y) {
    std::uint32_t word = 0;
    std::memcpy(&word,
                mPixels.data() + static_cast<std::size_t>(y) * stride() + 4 * static_cast<std::size_t>(x), 4);
    // With premultiplied alpha a transparent pixel is four zero bytes, so one word compare does,
    // whatever the byte order.
    return word != 0;
  };
  int left = x1, top = y1, right = x0 - 1, bottom = y0 - 1;
  for (int y = y0; y < y1; ++y) {
    // Each row is read from both ends up to its first and last pixel that shows.
    int first = x0;
    while (first < x1 && !shown(first, y)) ++first;
    if (first == x1) continue;
    int last = x1 - 1;
    while (!shown(last, y)) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < left) return none;
  // The right and bottom found are inclusive, hence the + 1: columns 2 to 5 give a width of 4.
  const Rect ink{static_cast<double>(left), static_cast<double>(top), static_cast<double>(right + 1 - left),
                 static_cast<double>(bottom + 1 - top)};
  const Rect area{static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1 - x0),
                  static_cast<double>(y1 - y0)};
  return ink.insetBy(-margin, -margin).intersected(area);
}

void Bitmap::setPixel(int x, int y, Pixel value) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  std::uint8_t* p = mPixels.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 4;
  std::copy(value.begin(), value.end(), p);
}

void Bitmap::clear() {
  std::fill(mPixels.begin(), mPixels.end(), std::uint8_t{0});
}

}  // namespace marquo::draw
