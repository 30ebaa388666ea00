#pragma once
// The Gaussian blur of a bitmap on the CPU: every channel of a premultiplied RGBA8 bitmap, the
// kernel reaching 3 sigma on either side of a pixel. Effect atlases are blurred with reads beyond
// the edge clamped to the nearest edge pixel, text tiles with everything beyond it transparent.
// Callable from any thread; a wide bitmap is blurred in blocks of columns on a few threads of
// its own, each pixel the same whatever the blocks.
#include "platform/draw/bitmap.h"

namespace marquo {

// What a blur reads beyond the bitmap's edges.
enum class BlurEdge { clamped, transparent };

// A rectangle of pixels, x0 … x1 − 1 and y0 … y1 − 1.
struct PixelBox {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

// How many pixels the kernel of `sigma` reaches on either side of a pixel (at least one).
int blurReach(double sigma);

// The pixels of `box` (kept inside the bitmap) blurred by a Gaussian of `sigma` pixels, each as
// the blur of the whole bitmap gives it, as a bitmap of the box's size; a copy of them when sigma
// is not positive.
draw::Bitmap blurred(const draw::Bitmap& image, double sigma, BlurEdge edge, PixelBox box);

// The whole bitmap blurred, reads beyond the edge clamped to the nearest edge pixel.
draw::Bitmap blurClamped(const draw::Bitmap& image, double sigma);

}  // namespace marquo
