#include "platform/draw/bitmap.h"

#include <algorithm>
#include <utility>

namespace marquo::draw {

Bitmap::Bitmap(int width, int height)
    : mWidth(std::max(0, width)),
      mHeight(std::max(0, height)),
      mPixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 4, 0) {
  if (mWidth == 0 || mHeight == 0) {
    mWidth = mHeight = 0;
    mPixels.clear();
  }
}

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
  const std::uint8_t* p = mPixels.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void Bitmap::setPixel(int x, int y, Pixel value) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  std::uint8_t* p = mPixels.data() + static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) * 4;
  std::copy(value.begin(), value.end(), p);
}

void Bitmap::clear() { std::fill(mPixels.begin(), mPixels.end(), std::uint8_t{0}); }

}  // namespace marquo::draw
